#pragma once

// A stand-in photograph for the picture benchmarks: smooth gradients with some grain, opaque,
// the same pixels for the same size and seed.

#include <cstdint>
#include <random>
#include <vector>

#include "platform/graphics/Bitmap.h"

inline Bitmap grainyPhoto(int width, int height, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bytes[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t((x * 255 / width + generator() % 16) & 0xFF);
            p[1] = std::uint8_t((y * 255 / height + generator() % 16) & 0xFF);
            p[2] = std::uint8_t(((x + y) * 127 / width + generator() % 16) & 0xFF);
            p[3] = 255;
        }
    }
    return Bitmap::fromRGBA(width, height, bytes.data());
}
