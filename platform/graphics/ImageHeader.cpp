#include "platform/graphics/ImageHeader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/graphics/ImageDecoder.h"

namespace {

// Bounded reads of numbers in either byte order: 0 past the end.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    bool little;

    std::uint32_t number(std::size_t at, int bytes) const {
        if (at > size || std::size_t(bytes) > size - at) return 0;
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= std::uint32_t(data[at + (little ? i : bytes - 1 - i)]) << (8 * i);
        return value;
    }
};

std::optional<PixelSize> sizeOf(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return std::nullopt;
    return PixelSize{int(width), int(height)};
}

PixelSize turned(PixelSize size, int orientation) {
    // Orientations 5 to 8 turn the picture a quarter.
    return orientation >= 5 && orientation <= 8 ? PixelSize{size.height, size.width} : size;
}

// The first directory of TIFF data: its width (256), height (257) and orientation (274).
struct TIFFDirectory {
    std::uint32_t width = 0, height = 0;
    int orientation = 1;
};

TIFFDirectory firstDirectory(const std::uint8_t* data, std::size_t size) {
    TIFFDirectory directory;
    if (size < 8) return directory;
    const Reader read{data, size, data[0] == 'I'};
    const std::size_t start = read.number(4, 4), count = read.number(start, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = start + 2 + i * 12;
        if (entry + 12 > size) break;
        const std::uint32_t tag = read.number(entry, 2), type = read.number(entry + 2, 2);
        // A SHORT (3) sits in the first two bytes of the value field, a LONG (4) fills it.
        const std::uint32_t value = type == 3 ? read.number(entry + 8, 2) : type == 4 ? read.number(entry + 8, 4) : 0;
        if (tag == 256) directory.width = value;
        else if (tag == 257) directory.height = value;
        else if (tag == 274 && value >= 1 && value <= 8) directory.orientation = int(value);
    }
    return directory;
}

// A JPEG's frame header gives the size; an "Exif" application segment before it, the
// orientation. The segments are walked up to the frame header.
std::optional<PixelSize> sizeOfJPEG(const std::uint8_t* data, std::size_t size) {
    const Reader read{data, size, false};
    int orientation = 1;
    std::size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        const std::size_t length = read.number(at + 2, 2);
        if (length < 2) return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const auto stored = sizeOf(read.number(at + 7, 2), read.number(at + 5, 2));
            if (!stored) return std::nullopt;
            return turned(*stored, orientation);
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;
        if (marker == 0xE1 && length >= 8 && at + 10 <= size && std::memcmp(data + at + 4, "Exif\0\0", 6) == 0)
            orientation = firstDirectory(data + at + 10, std::min(length - 8, size - (at + 10))).orientation;
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<PixelSize> sizeOfPNG(const std::uint8_t* data, std::size_t size) {
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return std::nullopt;
    const Reader read{data, size, false};
    return sizeOf(read.number(16, 4), read.number(20, 4));
}

// The largest picture of the directory (0 in a size field is 256); a PNG stored there by its
// own header when that lies within the bytes.
std::optional<PixelSize> sizeOfIcon(const std::uint8_t* data, std::size_t size) {
    const Reader read{data, size, true};
    const std::size_t count = read.number(4, 2);
    if (count == 0 || size < 6 + count * 16) return std::nullopt;
    std::optional<PixelSize> largest;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = data + 6 + i * 16;
        const PixelSize entrySize{entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256};
        if (!largest || entrySize.width * entrySize.height > largest->width * largest->height)
            largest = entrySize, offset = read.number(6 + i * 16 + 12, 4);
    }
    if (offset < size)
        if (auto png = sizeOfPNG(data + offset, size - offset); png && std::memcmp(data + offset, "\x89PNG", 4) == 0) return png;
    return largest;
}

// A BMP's information header: 12 bytes (16-bit sizes) or longer (32-bit, the height negative
// for a picture stored top down).
std::optional<PixelSize> sizeOfBMP(const std::uint8_t* data, std::size_t size) {
    const Reader read{data, size, true};
    const std::uint32_t header = read.number(14, 4);
    if (header == 12) return sizeOf(read.number(18, 2), read.number(20, 2));
    if (header < 40 || size < 26) return std::nullopt;
    const std::int32_t height = std::int32_t(read.number(22, 4));
    return sizeOf(read.number(18, 4), height == INT32_MIN ? 0 : std::uint32_t(height < 0 ? -height : height));
}

}  // namespace

std::optional<PixelSize> ImageHeader::sizeOfData(const std::uint8_t* data, std::size_t size) {
    const std::optional<ImageFormat> format = ImageDecoder::formatOfData(data, size);
    if (!format) return std::nullopt;
    switch (*format) {
        case ImageFormat::PNG: return sizeOfPNG(data, size);
        case ImageFormat::JPEG: return sizeOfJPEG(data, size);
        case ImageFormat::GIF: {
            // The logical screen every frame is drawn on.
            const Reader read{data, size, true};
            return sizeOf(read.number(6, 2), read.number(8, 2));
        }
        case ImageFormat::TIFF: {
            const TIFFDirectory directory = firstDirectory(data, size);
            const auto stored = sizeOf(directory.width, directory.height);
            if (!stored) return std::nullopt;
            return turned(*stored, directory.orientation);
        }
        case ImageFormat::ICO: return sizeOfIcon(data, size);
        case ImageFormat::BMP: return sizeOfBMP(data, size);
    }
    return std::nullopt;
}

std::optional<PixelSize> ImageHeader::sizeOfFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<std::uint8_t> head(kHeaderBytes);
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    return sizeOfData(head.data(), got);
}
