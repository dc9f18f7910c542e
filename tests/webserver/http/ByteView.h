#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Text seen as the bytes a parser takes, without copying.
inline std::span<const std::uint8_t> byteView(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
