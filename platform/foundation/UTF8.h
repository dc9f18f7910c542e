#pragma once

// The checks and pieces of UTF-8 that every reader of outside bytes shares.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Strict: overlong forms, surrogates, code points past U+10FFFF and cut-off sequences are not
// UTF-8 ("%C0%AF" must never decode to "/").
bool isValidUTF8(std::string_view text);
inline bool isValidUTF8(std::span<const std::uint8_t> bytes) {
    return isValidUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
inline bool isValidUTF8(const std::vector<std::uint8_t>& bytes) { return isValidUTF8(std::span(bytes)); }
inline bool isValidUTF8(const std::uint8_t* bytes, std::size_t length) {
    return isValidUTF8(std::span(bytes, length));
}

// Where a piece of the text that starts at `from` and holds at most `maxBytes` bytes ends: at the
// start of a character, so that no character is cut (at `from + maxBytes` all the same when no
// character starts after `from` within it: the bytes are not UTF-8); the text's end when the
// rest fits. Long text is laid out a piece at a time, each piece bounded, through this.
std::size_t pieceEnd(std::string_view text, std::size_t from, std::size_t maxBytes);

// The byte `count` characters on from `from`, not past `limit` (the first byte of a character,
// or `limit`), and how many characters it passed.
std::pair<std::size_t, std::size_t> charactersForward(std::string_view text, std::size_t from, std::size_t count, std::size_t limit);
// The byte `count` characters back from `to`, not before `limit`.
std::size_t charactersBack(std::string_view text, std::size_t to, std::size_t count, std::size_t limit);

// Appends one code point; surrogates and values past U+10FFFF become U+FFFD.
void appendUTF8(std::string& out, char32_t codePoint);

// 0-15 for a hexadecimal digit of either case, -1 for anything else.
constexpr int hexDigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
