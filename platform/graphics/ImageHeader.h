#pragma once

// What the start of a picture file says of its size, read without decoding the picture (nor
// opening a picture library): a list of large pictures costs a few bytes each. The size is
// the upright picture's, as ImageDecoder gives it: a JPEG or TIFF turned a quarter by its
// orientation has its sides swapped. Any bytes may come in. Safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct PixelSize {
    int width = 0, height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

class ImageHeader {
public:
    // From the first bytes of a picture (64 KiB hold every header); nothing when they are not a
    // picture's of a format ImageDecoder reads, or do not reach its size.
    static std::optional<PixelSize> sizeOfData(const std::uint8_t* data, std::size_t size);
    static std::optional<PixelSize> sizeOfFile(const std::string& path);

    static constexpr std::size_t kHeaderBytes = 64 * 1024;
};
