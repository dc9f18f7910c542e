#pragma once

// Bytes from and to text, for tests that compare data with literals.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string textOf(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }
