#pragma once

// Small string operations. Positions and lengths count UTF-16 units, as the platform's strings
// do. Ranges are clamped to the string, and a cut that falls inside a character outside the
// BMP (an emoji) takes the whole character, as substringWithUTF16Range does.

#include <cstddef>
#include <string>
#include <string_view>

// The text percent-encoded for a URL (HTTP::urlEncodedString).
std::string UrlEncode(std::string_view text);

// `length` units from `start`; whatever of that range lies inside the text.
std::string ExtSubStringStartFrom(std::string_view text, std::size_t start, std::size_t length);
// The first `n` units; the whole text when it is shorter.
std::string Left(std::string_view text, std::size_t n);
// The last `n` units; the whole text when it is shorter.
std::string Right(std::string_view text, std::size_t n);

// True when `part` occurs in the text, case and accents as written. The empty text occurs
// nowhere, as with the platform's strings.
bool ExtContains(std::string_view text, std::string_view part);
