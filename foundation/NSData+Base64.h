#pragma once

// Base64 of data and strings (the standard alphabet with "=" padding), as the stored
// passwords and the cryptor use it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

// Lines of `width` characters (rounded down to a multiple of 4; 0 for one line), each
// followed by CR LF; the last, partial group is never followed by a break. nullopt for
// empty data.
std::optional<std::string> base64EncodedStringWithWrapWidth(const Bytes& data, std::size_t width);
std::optional<std::string> base64EncodedString(const Bytes& data);
// Skips everything outside the alphabet (padding, line breaks, blanks, non-ASCII); padding is
// optional. nullopt when no byte results.
std::optional<Bytes> dataWithBase64EncodedString(std::string_view text);

// The same over a string's UTF-8 bytes.
std::optional<std::string> base64EncodedStringWithWrapWidth(const std::string& text, std::size_t width);
std::optional<std::string> base64EncodedString(const std::string& text);
// The decoded bytes read as UTF-8; nullopt when nothing results or the bytes are not UTF-8.
std::optional<std::string> stringWithBase64EncodedString(std::string_view text);
std::optional<std::string> base64DecodedString(const std::string& text);
std::optional<Bytes> base64DecodedData(const std::string& text);
