// Decoding a picture whose size lies in its header: the peak resident memory a decode adds,
// against the bytes of the bitmap it makes (goal: at most 2 times, peak_per_bitmap), and its
// time. The shapes are those a server can send in a few hundred bytes: a JPEG declaring
// 8192x8192 pixels, the same turned a quarter by its EXIF orientation (6), a run-length BMP of
// 32767x2048 that ends at once, and a PNG of 8192x8192 (all of whose pixels it holds). The
// peak is the process's high-water mark, reset before each decode (/proc/self/clear_refs), less
// what was resident before it. Run it alone: the figure is the whole process's.
// The JPEG of 1024x1024 turned a quarter is the sanitizer tree's smoke run.

#include <algorithm>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/PeakMemory.h"
#include "platform/graphics/ImageDecoder.h"

namespace {

// A JPEG of 16x16 pixels of one colour (written by Pillow at quality 75), its frame header
// made to declare the size: the scan holds one block's data, so the rest of the picture is
// what the decoder fills in.
const char kSmallJPEG[] =
    "ffd8ffe000104a46494600010100000100010000ffdb004300080606070605080707070909080a0c140d0c0b0b0c1912130f141d1a1f1e1d"
    "1a1c1c20242e2720222c231c1c2837292c30313434341f27393d38323c2e333432ffdb0043010909090c0b0c180d0d1832211c2132323232"
    "32323232323232323232323232323232323232323232323232323232323232323232323232323232323232323232ffc00011080010001003"
    "012200021101031101ffc4001f0000010501010101010100000000000000000102030405060708090a0bffc400b510000201030302040305"
    "0504040000017d01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a2526272829"
    "2a3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a9293949596979899"
    "9aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9"
    "faffc4001f0100030101010101010101010000000000000102030405060708090a0bffc400b5110002010204040304070504040001027700"
    "0102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a3536373839"
    "3a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92939495969798999aa2a3a4a5a6"
    "a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c030100"
    "02110311003f00cba28a2beb8f993fffd9";

Bytes lyingJPEG(int width, int height, int orientation) {
    Bytes jpeg;
    for (const char* at = kSmallJPEG; at[0] && at[1]; at += 2) jpeg.push_back(std::uint8_t(std::stoi(std::string(at, 2), nullptr, 16)));
    for (std::size_t at = 2; at + 9 < jpeg.size(); at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3])) {
        if (jpeg[at + 1] != 0xC0) continue;
        jpeg[at + 5] = std::uint8_t(height >> 8), jpeg[at + 6] = std::uint8_t(height);
        jpeg[at + 7] = std::uint8_t(width >> 8), jpeg[at + 8] = std::uint8_t(width);
        break;
    }
    if (orientation != 1) {
        // APP1 "Exif": a little-endian TIFF header and one entry, the orientation (0x112).
        const Bytes exif = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                            0x12, 0x01, 3, 0, 1, 0, 0, 0, std::uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
        jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    }
    return jpeg;
}

void putLittle(Bytes& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// 8 bits a pixel, run-length coded, whose data is only the end-of-picture code: every pixel is
// one the file never reached.
Bytes runLengthBMP(int width, int height) {
    Bytes bmp = {'B', 'M'};
    putLittle(bmp, 14 + 40 + 1024 + 2, 4);
    putLittle(bmp, 0, 4);
    putLittle(bmp, 14 + 40 + 1024, 4);
    for (const auto& [value, count] : {std::pair{40u, 4}, {std::uint32_t(width), 4}, {std::uint32_t(height), 4}, {1u, 2}, {8u, 2},
                                       {1u, 4}, {2u, 4}, {2835u, 4}, {2835u, 4}, {256u, 4}, {0u, 4}})
        putLittle(bmp, value, count);
    for (std::uint32_t i = 0; i < 256; ++i) putLittle(bmp, i * 0x010101u, 4);
    bmp.push_back(0);
    bmp.push_back(1);
    return bmp;
}

Bytes wholePNG(int width, int height) {
    Bitmap bitmap(width, height);
    return bitmap.encodePNG().value_or(Bytes());
}

void decodePeak(benchmark::State& state, const Bytes& picture) {
    std::string error;
    ImageDecoder::decode(picture, &error);  // the library loaded before anything is counted
    double worst = 0, bitmapBytes = 0;
    for (auto _ : state) {
        const PeakMemory memory;
        std::optional<Bitmap> bitmap = ImageDecoder::decode(picture, &error);
        const double added = memory.reached().value_or(0);
        if (!bitmap) {
            state.SkipWithError(("does not decode: " + error).c_str());
            return;
        }
        bitmapBytes = double(bitmap->width()) * bitmap->height() * 4;
        worst = std::max(worst, added / bitmapBytes);
        benchmark::DoNotOptimize(bitmap);
    }
    state.counters["file_bytes"] = double(picture.size());
    state.counters["bitmap_MB"] = bitmapBytes / 1e6;
    state.counters["peak_MB"] = worst * bitmapBytes / 1e6;
    state.counters["peak_per_bitmap"] = worst;
    state.SetLabel("goal: peak_per_bitmap at most 2");
}

void BM_DecodeJPEGHeaderOnly8192(benchmark::State& state) { decodePeak(state, lyingJPEG(8192, 8192, 1)); }
void BM_DecodeJPEGTurned8192(benchmark::State& state) { decodePeak(state, lyingJPEG(8192, 8192, 6)); }
void BM_DecodeRunLengthBMP32767x2048(benchmark::State& state) { decodePeak(state, runLengthBMP(32767, 2048)); }
void BM_DecodePNG8192(benchmark::State& state) { decodePeak(state, wholePNG(8192, 8192)); }
void BM_DecodeJPEGTurned1024(benchmark::State& state) { decodePeak(state, lyingJPEG(1024, 1024, 6)); }

BENCHMARK(BM_DecodeJPEGHeaderOnly8192)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJPEGTurned8192)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRunLengthBMP32767x2048)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePNG8192)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJPEGTurned1024)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
