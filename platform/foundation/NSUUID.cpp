/*
 * Creates random identifiers and converts between the 16 bytes and the 36-character text. Parsing
 * checks only the layout and the hex digits, so identifiers of any version are read.
 */
#include "platform/foundation/NSUUID.h"

#include <openssl/rand.h>

#include "platform/foundation/NSException.h"
#include "platform/foundation/UTF8.h"

NSUUID::NSUUID() {
    if (RAND_bytes(bytes_.data(), int(bytes_.size())) != 1)
        NSException::raise(NSInternalInconsistencyException, "The system's random source failed.");
    // The low four bits stay random: 0xC3 becomes 0x43, so the third text group starts with 4.
    bytes_[6] = std::uint8_t((bytes_[6] & 0x0F) | 0x40);  // version 4
    bytes_[8] = std::uint8_t((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
}

std::optional<NSUUID> NSUUID::fromString(std::string_view text) {
    // The fixed length keeps text[i + 1] in range and yields exactly 16 bytes: 36 characters less
    // four dashes are 32 digits.
    if (text.size() != 36) return std::nullopt;
    Bytes bytes{};
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[byte++] = std::uint8_t(high << 4 | low);
        i += 2;
    }
    return NSUUID(bytes);
}

std::string NSUUID::UUIDString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Dashes precede bytes 4, 6, 8 and 10, two digits per byte giving 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes_[i] >> 4];
        text += digits[bytes_[i] & 0x0F];
    }
    return text;
}
