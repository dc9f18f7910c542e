/*
 * Converts between bytes, hex digits and plain text, so that tests can write inputs and expected
 * values as strings.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

inline Bytes fromHex(std::string_view hex) {
    Bytes out;
    /* Two digits make one byte: "0aff" gives 0x0a, 0xff. */
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

template <class Container>
std::string toHex(const Container& bytes) {
    std::string out;
    char pair[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        out += pair;
    }
    return out;
}

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
