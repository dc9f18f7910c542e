#pragma once

// Reads the picture formats a web server may send: TIFF, JPEG, GIF, PNG, ICO and CUR (their
// largest picture, uncompressed or PNG) and BMP. The kind is told by the bytes, not by a name or a media type.
// A picture is given upright: the orientation a JPEG or TIFF records (EXIF) is applied to its
// pixels. Any bytes may come in: those that do not decode give no bitmap and a reason.
// A picture is decoded into the bitmap's own pixels and turned in the same pass: the memory a
// decode takes at its peak is at most twice the bitmap's. PNG is read by libpng; the reader of
// the other formats (gdk-pixbuf, PixbufLibrary.h) is opened with the first picture that needs it.
// Safe to call from any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/Bitmap.h"

enum class ImageFormat { TIFF, JPEG, GIF, PNG, ICO, BMP };

class ImageDecoder {
public:
    // The format the bytes start like, or std::nullopt.
    static std::optional<ImageFormat> formatOfData(const std::uint8_t* data, std::size_t size);

    static std::optional<Bitmap> decode(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    static std::optional<Bitmap> decode(const Bytes& data, std::string* error = nullptr) {
        return decode(data.data(), data.size(), error);
    }
    static std::optional<Bitmap> readFile(const std::string& path, std::string* error = nullptr);
};
