#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "tests/support/Python.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

Bitmap sample() {
    // Opaque red, half-transparent green, transparent, a grey with alpha 1/255.
    const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 0, 200, 100, 50, 1};
    return Bitmap::fromRGBA(2, 2, rgba);
}

TEST(Bitmap, PNGRoundTripKeepsStraightAlphaPixels) {
    TemporaryDirectory dir;
    std::string path = (dir.path() / "a.png").string();
    ASSERT_TRUE(sample().writePNG(path));
    std::string error;
    auto back = Bitmap::readPNG(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), 2);
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->pixel(0, 0), (RGBA8{255, 0, 0, 255}));
    RGBA8 green = back->pixel(1, 0);
    EXPECT_EQ(green.a, 128);
    EXPECT_NEAR(green.g, 255, 1);
    EXPECT_EQ(back->pixel(0, 1), (RGBA8{0, 0, 0, 0}));
    EXPECT_EQ(back->pixel(5, 5), (RGBA8{0, 0, 0, 0}));  // outside

    auto encoded = sample().encodePNG();
    ASSERT_TRUE(encoded);
    auto decoded = Bitmap::decodePNG(encoded->data(), encoded->size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgbaBytes(), back->rgbaBytes());
}

// A screen's picture is opaque: its file holds no alpha channel (a quarter less to compress),
// and reads back as the same pixels. One pixel short of opaque keeps the channel.
TEST(Bitmap, AnOpaquePictureIsWrittenWithoutAlpha) {
    TemporaryDirectory dir;
    const std::uint8_t opaque[] = {255, 0, 0, 255, 0, 255, 0, 255, 1, 2, 3, 255, 200, 100, 50, 255};
    std::uint8_t nearly[sizeof opaque];
    std::copy(std::begin(opaque), std::end(opaque), nearly);
    nearly[15] = 254;
    const struct {
        const char* name;
        const std::uint8_t* rgba;
        int colourType;  // the IHDR's: 2 RGB, 6 RGBA
    } cases[] = {{"opaque", opaque, 2}, {"one pixel not", nearly, 6}, {"sample", nullptr, 6}};
    for (const auto& c : cases) {
        const Bitmap bitmap = c.rgba ? Bitmap::fromRGBA(2, 2, c.rgba) : sample();
        const std::string path = (dir.path() / (std::string(c.name) + ".png")).string();
        ASSERT_TRUE(bitmap.writePNG(path)) << c.name;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 26u) << c.name;
        EXPECT_EQ(int(std::uint8_t(bytes[25])), c.colourType) << c.name;
        const auto back = Bitmap::readPNG(path);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->rgbaBytes(), bitmap.rgbaBytes()) << c.name;
    }
}

TEST(Bitmap, BadPNGInputIsAnErrorNotACrash) {
    TemporaryDirectory dir;
    std::string error;
    EXPECT_FALSE(Bitmap::readPNG((dir.path() / "missing.png").string(), &error));
    EXPECT_FALSE(error.empty());

    auto good = sample().encodePNG();
    ASSERT_TRUE(good);
    const std::vector<Bytes> cases = {
        Bytes{},
        Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'},
        Bytes(good->begin(), good->begin() + 20),                 // cut inside the header
        Bytes(good->begin(), good->begin() + good->size() - 16),  // cut inside the data
    };
    for (const Bytes& bytes : cases) {
        error.clear();
        EXPECT_FALSE(Bitmap::decodePNG(bytes.data(), bytes.size(), &error)) << bytes.size();
    }
}

// A grey PNG of that size whose data holds only its first rows (at most 64 KiB of them), as
// Python's zlib writes it.
Bytes greyPNG(std::uint32_t width, std::uint32_t height, std::uint32_t rows) {
    const PythonRun made = runPython({"-c", R"(
import struct, sys, zlib
width, height, rows = map(int, sys.argv[1:])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
header = struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0, 0)
data = zlib.compress(((b'\0' + b'\x80' * min(width, 1 << 16)) * rows)[:1 << 16])
sys.stdout.buffer.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', data) + chunk(b'IEND', b''))
)", std::to_string(width), std::to_string(height), std::to_string(rows)});
    EXPECT_EQ(made.status, 0) << made.errors;
    return Bytes(made.output.begin(), made.output.end());
}

TEST(Bitmap, PNGTooLargeToHoldIsRefusedWithoutBeingRead) {
    // A side past what an image surface holds, and a header of a few bytes asking for
    // gigabytes: an error, not a crash nor the memory.
    const struct {
        std::uint32_t width, height, rows;
    } refused[] = {{32768, 1, 1}, {1, 32768, 32768}, {30000, 30000, 1}, {0x7fffffff, 2, 1}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Bytes png = greyPNG(c.width, c.height, c.rows);
        ASSERT_FALSE(png.empty());
        std::string error;
        EXPECT_FALSE(Bitmap::decodePNG(png.data(), png.size(), &error));
        EXPECT_FALSE(error.empty());
    }
    // The widest picture a surface holds still reads.
    const Bytes widest = greyPNG(32767, 2, 2);
    const auto read = Bitmap::decodePNG(widest.data(), widest.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width(), 32767);
    EXPECT_EQ(read->pixel(32766, 1), (RGBA8{128, 128, 128, 255}));
}

TEST(Bitmap, CopyIsIndependentOfTheOriginal) {
    Bitmap a = sample();
    Bitmap b = a.copy();
    CGContext context(b);
    context.setFillColor({0, 0, 1, 1});
    context.fillRect(CGRectMake(0, 0, 2, 2));
    EXPECT_EQ(a.pixel(0, 0), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(b.pixel(0, 0), (RGBA8{0, 0, 255, 255}));
}

}  // namespace
