#pragma once

// Digests and encodings of byte data, as the web server's authentication, WebSocket handshake
// and multipart parser use them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

// The 16-byte MD5 digest (RFC 1321).
Bytes md5Digest(std::span<const std::uint8_t> data);
Bytes md5Digest(std::string_view text);
// The 20-byte SHA-1 digest (FIPS 180).
Bytes sha1Digest(std::span<const std::uint8_t> data);
Bytes sha1Digest(std::string_view text);

// Two lower-case hexadecimal digits per byte, no separators.
std::string hexStringValue(std::span<const std::uint8_t> data);

// Standard Base64 alphabet, "=" padding, no line breaks.
std::string base64Encoded(std::span<const std::uint8_t> data);
std::string base64Encoded(std::string_view text);

// Bytes outside the alphabet (blanks, line breaks, anything else) are skipped; "=" ends the
// decoding, completing a group of two or three symbols into one or two bytes; an unfinished
// last group without "=" yields nothing, and so does a lone symbol before "=".
Bytes base64Decoded(std::span<const std::uint8_t> data);
Bytes base64Decoded(std::string_view text);
