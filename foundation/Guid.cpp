/*
 * Converts a 16-byte identifier between raw bytes, text and archive form, and makes random ones.
 * Text input goes through parse, which yields a full set of bytes or nothing; the callers turn
 * nothing into an exception, an empty optional or false. Bytes are kept in printed order, so text
 * and bytes correspond digit by digit with no fields swapped.
 */
#include "foundation/Guid.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <typeinfo>

#include <openssl/rand.h>

#include "platform/foundation/NSException.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Zero means the character opens no bracket, which unbracketed relies on to tell bare text from
// bracketed.
char closingBracket(char opening) {
    if (opening == '{') return '}';
    if (opening == '(') return ')';
    return 0;
}

// The text without its brackets, or std::nullopt when its shape is wrong.
std::optional<std::string_view> unbracketed(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (const char closing = closingBracket(text.front())) {
        // The sizes are 32 or 36 plus two brackets. The closing one must match the opening one, so
        // "{" with ")" is refused.
        if ((text.size() != 34 && text.size() != 38) || text.back() != closing) return std::nullopt;
        return text.substr(1, text.size() - 2);
    }
    if (text.size() != 32 && text.size() != 36) return std::nullopt;
    return text;
}

std::optional<GuidBytes> parse(std::string_view text) {
    const auto body = unbracketed(text);
    if (!body) return std::nullopt;
    const bool dashed = body->size() == 36;
    GuidBytes bytes{};
    std::size_t digits = 0;
    for (std::size_t i = 0; i < body->size(); ++i) {
        const char c = (*body)[i];
        // At 36 characters the dashes are compulsory at these places, the 8-4-4-4-12 layout. In
        // the 32-character form a dash fails as a bad digit.
        if (dashed && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (c != '-') return std::nullopt;
            continue;
        }
        const int value = hexDigit(c);
        if (value < 0) return std::nullopt;
        // The first digit of a pair fills the high half: "a7" gives 0xa0, then 0xa7. Counting
        // digits apart from i keeps dashes from shifting the pairs.
        bytes[digits / 2] = std::uint8_t(bytes[digits / 2] | (digits % 2 ? value : value << 4));
        ++digits;
    }
    // Every place but the dashes holds a digit, so this is exactly 32.
    return digits == 32 ? std::optional(bytes) : std::nullopt;
}

}  // namespace

Guid::Guid(const std::uint8_t* bytePointer) {
    // A null pointer copies nothing; any other must have 16 readable bytes behind it.
    if (bytePointer) std::memcpy(bytes_.data(), bytePointer, bytes_.size());
}

Guid::Guid(std::string_view text) {
    const auto parsed = parse(text);
    if (!parsed) {
        NSException::raise("Guid wrong format", "The string " + std::string(text) + " is not a value guid");
    }
    bytes_ = *parsed;
}

Guid::Guid(const Dictionary& archive) {
    const Value& data = archive.get("data");
    // An entry that is missing, of another type or of the wrong size is no error; it is simply not
    // copied.
    if (data.isBytes() && data.asBytes().size() == bytes_.size())
        std::copy(data.asBytes().begin(), data.asBytes().end(), bytes_.begin());
}

const Guid& Guid::emptyGuid() {
    static const Guid empty;
    return empty;
}

Guid Guid::randomGuid() {
    GuidBytes bytes;
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) {
        // The system random source failed; an identifier need not be secret, only unique.
        std::random_device device;
        for (auto& byte : bytes) byte = std::uint8_t(device());
    }
    // Keeps the low four random bits: 0xb7 becomes 0x07, then 0x47, so the third group of the text
    // starts with 4.
    bytes[6] = std::uint8_t((bytes[6] & 0x0f) | 0x40);  // version 4
    // Keeps the low six bits: 0xd5 becomes 0x15, then 0x95, so the fourth group starts with 8, 9,
    // a or b.
    bytes[8] = std::uint8_t((bytes[8] & 0x3f) | 0x80);  // variant 1
    return Guid(bytes);
}

std::optional<Guid> Guid::guidFromString(std::string_view text) {
    const auto parsed = parse(text);
    if (!parsed) return std::nullopt;
    return Guid(*parsed);
}

bool Guid::guidBytesFromString(std::string_view text, std::uint8_t* bytes) {
    if (text.empty() || !bytes) return false;
    // Cleared before parsing, so malformed text leaves zeros in the buffer, while empty text
    // leaves it untouched.
    std::memset(bytes, 0, 16);
    const auto parsed = parse(text);
    if (!parsed) return false;
    std::memcpy(bytes, parsed->data(), parsed->size());
    return true;
}

void Guid::encodeWithCoder(Dictionary& archive) const { archive.set("data", Bytes(bytes_.begin(), bytes_.end())); }

std::string Guid::stringValueWithFormat(unsigned flags) const {
    const char* digits = (flags & FormatUpperCase) ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(38);
    // Braces win when both bracket flags are set.
    const char opening = (flags & FormatBraces) ? '{' : (flags & FormatParentheses) ? '(' : 0;
    if (opening) out += opening;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // A dash before these bytes lands at text places 8, 13, 18 and 23, where parse expects it,
        // so each flag combination can be read back.
        if ((flags & FormatDashes) && (i == 4 || i == 6 || i == 8 || i == 10)) out += '-';
        out += digits[bytes_[i] >> 4];
        out += digits[bytes_[i] & 15];
    }
    if (opening) out += closingBracket(opening);
    return out;
}

bool Guid::isEmpty() const { return *this == emptyGuid(); }

std::uint32_t Guid::hash() const {
    std::uint32_t result = 0;
    for (std::size_t word = 0; word < 4; ++word) {
        const std::uint8_t* b = bytes_.data() + word * 4;
        // Assembled low byte first by shifts, so the hash does not depend on the machine's byte
        // order. Equal bytes give equal hashes, as isEqual requires.
        result ^= std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                  std::uint32_t(b[3]) << 24;
    }
    return result;
}

void Guid::byteDataToBuffer(std::uint8_t* buffer) const {
    if (buffer) std::memcpy(buffer, bytes_.data(), bytes_.size());
}

bool Guid::isEqual(const Object& other) const {
    if (&other == this) return true;
    // The exact type is compared, so an object of a derived class is unequal even with the same
    // bytes, and the cast below holds.
    if (typeid(other) != typeid(Guid)) return false;
    return static_cast<const Guid&>(other).bytes_ == bytes_;
}
