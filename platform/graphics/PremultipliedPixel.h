#pragma once

// cairo keeps ARGB32 pixels as native-endian 32-bit words with premultiplied alpha: on a
// little-endian machine the bytes in memory are B, G, R, A. These two convert one pixel
// between that and straight R, G, B, A bytes; every conversion of the program goes through
// them.

#include <algorithm>
#include <cstdint>

#include "platform/graphics/Bitmap.h"

inline RGBA8 fromPremultiplied(std::uint32_t word) {
    std::uint8_t a = word >> 24;
    std::uint8_t r = (word >> 16) & 0xff, g = (word >> 8) & 0xff, b = word & 0xff;
    if (a == 0) return {0, 0, 0, 0};
    if (a == 255) return {r, g, b, a};
    auto unmultiply = [a](std::uint8_t c) { return std::uint8_t(std::min(255, (c * 255 + a / 2) / a)); };
    return {unmultiply(r), unmultiply(g), unmultiply(b), a};
}

inline std::uint32_t toPremultiplied(const std::uint8_t* rgba) {
    std::uint32_t a = rgba[3];
    auto multiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (multiply(rgba[0]) << 16) | (multiply(rgba[1]) << 8) | multiply(rgba[2]);
}

// A straight-alpha word in cairo's order (alpha in the top byte), premultiplied.
inline std::uint32_t premultipliedWord(std::uint32_t straight) {
    const std::uint32_t a = straight >> 24;
    if (a == 255) return straight;
    auto multiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (multiply((straight >> 16) & 0xff) << 16) | (multiply((straight >> 8) & 0xff) << 8) | multiply(straight & 0xff);
}

// A pixel whose R, G, B bytes are premultiplied already, each held within its alpha as cairo
// requires.
inline std::uint32_t fromPremultipliedBytes(const std::uint8_t* rgba) {
    const std::uint32_t a = rgba[3];
    auto within = [a](std::uint32_t c) { return std::min(c, a); };
    return (a << 24) | (within(rgba[0]) << 16) | (within(rgba[1]) << 8) | within(rgba[2]);
}

// An opaque pixel from straight R, G, B bytes.
inline std::uint32_t opaqueWord(const std::uint8_t* rgb) {
    return 0xff000000u | (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
}
