#pragma once

// A picture in memory: 32-bit pixels over a cairo image surface, and the colour space the
// picture was stored in (CGColorSpace.h). Copies share the pixels (an image is not changed
// once made); copy() makes an independent one. PNG in and out.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/graphics/CGColorSpace.h"

typedef struct _cairo_surface cairo_surface_t;

// One pixel with straight (not premultiplied) alpha.
struct RGBA8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const RGBA8&, const RGBA8&) = default;
};

class Bitmap {
public:
    Bitmap() = default;
    // Fully transparent. Sizes below 1 make a 1x1 bitmap (cairo refuses empty surfaces).
    Bitmap(int width, int height);
    // Takes a reference on an image surface of format ARGB32.
    explicit Bitmap(cairo_surface_t* surface);

    bool isNull() const { return !surface_; }
    int width() const;
    int height() const;

    static std::optional<Bitmap> readPNG(const std::string& path, std::string* error = nullptr);
    static std::optional<Bitmap> decodePNG(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    // An opaque picture (a screen's) is written as RGB, any other as RGBA; encodePNG is always RGBA.
    bool writePNG(const std::string& path, std::string* error = nullptr) const;
    std::optional<Bytes> encodePNG(std::string* error = nullptr) const;

    // Straight-alpha pixel; transparent black outside the bitmap.
    RGBA8 pixel(int x, int y) const;
    // Rows top to bottom, 4 bytes a pixel in the order R, G, B, A with straight alpha.
    std::vector<std::uint8_t> rgbaBytes() const;
    static Bitmap fromRGBA(int width, int height, const std::uint8_t* rgba);

    Bitmap copy() const;
    cairo_surface_t* surface() const { return surface_.get(); }

    // RGB unless a decoder found another (a grey or palette PNG, a grey or CMYK JPEG, a GIF).
    const CGColorSpace& colorSpace() const { return colorSpace_; }
    void setColorSpace(CGColorSpace colorSpace) { colorSpace_ = colorSpace; }

private:
    std::shared_ptr<cairo_surface_t> surface_;
    CGColorSpace colorSpace_ = CGColorSpace::deviceRGB();
};
