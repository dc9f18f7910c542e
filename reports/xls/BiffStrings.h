#pragma once

// Conversions between the writer's 16-bit strings and 8-bit text.

#include <string>
#include <string_view>

#include "reports/xls/BiffTypes.h"

// True when every character is below 0x80 (true for an empty string): such text is stored one
// byte per character.
bool IsAscii(std::string_view text);
bool IsAscii(std::u16string_view text);

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Copies every code unit.
str16 wide2str16(std::u16string_view text);
// Each byte becomes one 16-bit code unit (bytes 0x80 to 0xFF read as Latin-1).
str16 char2str16(std::string_view text);

// UTF-8 to UTF-16, the whole text. Malformed bytes become U+FFFD, and so does U+0000, at which
// spreadsheet programs would end the text.
str16 Utf16FromUtf8(std::string_view text);
// The text cut to at most maxUnits code units, never between the two halves of a surrogate pair.
str16 TruncateUtf16(str16 text, std::size_t maxUnits);
