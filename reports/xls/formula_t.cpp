/*
 * Builds the token bytes of constant formulas: an integer, a double, a text or a list of texts.
 * List checks and joins its items and hands the result to Text, which checks the length before
 * TextToken encodes it, so the limit is tested in one place. DumpTokens adds the finished bytes
 * without their size.
 */
#include "reports/xls/formula_t.h"

#include <cstring>

#include "reports/xls/BiffStrings.h"
#include "reports/xls/CUnit.h"

namespace {

constexpr std::uint8_t TOKEN_TEXT = 0x17;
constexpr std::uint8_t TOKEN_INTEGER = 0x1E;
constexpr std::uint8_t TOKEN_NUMBER = 0x1F;

// A text token: 8-bit character count, option byte, the characters (one byte each when all are
// ASCII, else UTF-16LE).
std::vector<std::uint8_t> TextToken(const str16& text) {
    const bool ascii = IsAscii(std::u16string_view(text));
    // The count has one byte, so the length must have been checked before, as Text does. "Hi"
    // becomes 17 02 00 48 69 in hexadecimal.
    std::vector<std::uint8_t> tokens{TOKEN_TEXT, static_cast<std::uint8_t>(text.size()), ascii ? std::uint8_t(0) : std::uint8_t(1)};
    for (char16_t c : text) {
        tokens.push_back(static_cast<std::uint8_t>(c));
        if (!ascii) tokens.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return tokens;
}

}  // namespace

formula_t formula_t::Integer(std::uint16_t value) {
    return formula_t({TOKEN_INTEGER, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
}

formula_t formula_t::Number(double value) {
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    std::vector<std::uint8_t> tokens{TOKEN_NUMBER};
    // Shifting puts the low byte first whatever the byte order of the machine: 1.0 ends in F0 3F.
    for (int i = 0; i < 8; ++i) tokens.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return formula_t(std::move(tokens));
}

std::optional<formula_t> formula_t::Text(const str16& text) {
    if (text.size() > MAX_TEXT_LENGTH) return std::nullopt;
    return formula_t(TextToken(text));
}

std::optional<formula_t> formula_t::List(const std::vector<str16>& items) {
    if (items.empty()) return std::nullopt;
    str16 joined;
    for (const str16& item : items) {
        if (item.find(u'\0') != str16::npos) return std::nullopt;
        // Comparing addresses, not texts, keeps the separator when a later item equals the first
        // or the first is empty.
        if (&item != &items.front()) joined += u'\0';
        joined += item;
    }
    return Text(joined);
}

int formula_t::DumpTokens(CUnit& unit) const {
    return unit.AddDataArray(tokens_.data(), tokens_.size());
}
