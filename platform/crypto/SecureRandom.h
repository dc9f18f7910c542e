#pragma once

// Bytes from the system's secure random source. A failing source is fatal: it raises an
// internal-inconsistency exception "Unable to generate random bytes: <error number>".

#include <cstdint>
#include <span>

#include "platform/foundation/Value.h"

class SecureRandom {
public:
    static void fill(std::span<std::uint8_t> bytes);
    static Bytes bytes(std::size_t count);
};
