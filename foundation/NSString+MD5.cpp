/*
 * Hashes a string and writes the digest as hexadecimal text.
 */
#include "foundation/NSString+MD5.h"

#include <cstring>

#include "platform/crypto/Digest.h"

std::string MD5(const std::string& text) {
    const auto digest = Digest::MD5(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), std::strlen(text.c_str())));
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t byte : digest) {
        // High half first, leading zero kept: byte 0x0F gives "0f".
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}
