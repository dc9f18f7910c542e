/*
 * Declares stateless digest functions that return their result by value, in an array sized for the
 * algorithm.
 */
#pragma once

// One-shot message digests.

#include <array>
#include <cstdint>

#include "platform/crypto/Cipher.h"

class Digest {
public:
    static constexpr std::size_t MD5Length = 16;
    static constexpr std::size_t SHA1Length = 20;

    static std::array<std::uint8_t, MD5Length> MD5(ByteView data);
    static std::array<std::uint8_t, SHA1Length> SHA1(ByteView data);
};
