#pragma once

// Password-based key derivation (PBKDF2).

#include <cstdint>
#include <span>

#include "platform/crypto/Cipher.h"

enum class KeyDerivationAlgorithm : std::uint32_t { PBKDF2 = 2 };
enum class PseudoRandomAlgorithm : std::uint32_t { HMACSHA1 = 1, HMACSHA224 = 2, HMACSHA256 = 3, HMACSHA384 = 4, HMACSHA512 = 5 };

class KeyDerivation {
public:
    // Fills all of `derivedKey`. ParamError for an unknown algorithm, no rounds or an empty
    // key; the key is zeroed on failure.
    static CipherStatus PBKDF2(ByteView password, ByteView salt, PseudoRandomAlgorithm algorithm, std::uint32_t rounds,
                               std::span<std::uint8_t> derivedKey);
};
