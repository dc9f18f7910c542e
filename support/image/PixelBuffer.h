#pragma once

// A private copy of an image's pixels for the filters: straight R, G, B, A bytes, rows top
// to bottom, no padding.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/UIImage.h"

class PixelBuffer {
public:
    explicit PixelBuffer(const UIImage& image);
    PixelBuffer(int width, int height) : width_(width), height_(height), bytes_(std::size_t(width) * height * 4) {}

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    std::uint8_t* pixel(int x, int y) { return bytes_.data() + (std::size_t(y) * width_ + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const { return bytes_.data() + (std::size_t(y) * width_ + x) * 4; }

    UIImagePtr image(double scale) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// A computed channel limited to 0...255 and truncated; not-a-number gives 0. Every byte the
// filters compute goes through here: a float outside a byte's range is never converted.
inline std::uint8_t clampedByte(double value) {
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return std::uint8_t(value);
}
