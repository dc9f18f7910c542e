#pragma once

// The platform's string-encoding numbers, their IANA character-set names, and decoding bytes
// in one of them to UTF-8 text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

using NSStringEncoding = std::uint64_t;

inline constexpr NSStringEncoding NSASCIIStringEncoding = 1;
inline constexpr NSStringEncoding NSJapaneseEUCStringEncoding = 3;
inline constexpr NSStringEncoding NSUTF8StringEncoding = 4;
inline constexpr NSStringEncoding NSISOLatin1StringEncoding = 5;
inline constexpr NSStringEncoding NSShiftJISStringEncoding = 8;
inline constexpr NSStringEncoding NSISOLatin2StringEncoding = 9;
inline constexpr NSStringEncoding NSUnicodeStringEncoding = 10;
inline constexpr NSStringEncoding NSWindowsCP1251StringEncoding = 11;
inline constexpr NSStringEncoding NSWindowsCP1252StringEncoding = 12;
inline constexpr NSStringEncoding NSWindowsCP1253StringEncoding = 13;
inline constexpr NSStringEncoding NSWindowsCP1254StringEncoding = 14;
inline constexpr NSStringEncoding NSWindowsCP1250StringEncoding = 15;
inline constexpr NSStringEncoding NSUTF16BigEndianStringEncoding = 0x90000100;
inline constexpr NSStringEncoding NSUTF16LittleEndianStringEncoding = 0x94000100;
inline constexpr NSStringEncoding NSUTF32StringEncoding = 0x8c000100;
inline constexpr NSStringEncoding NSUTF32BigEndianStringEncoding = 0x98000100;
inline constexpr NSStringEncoding NSUTF32LittleEndianStringEncoding = 0x9c000100;

// The encoding an IANA character-set name stands for, compared without regard to case
// ("utf-8", "ISO-8859-1", "latin1", "windows-1252"); std::nullopt for a name not known.
std::optional<NSStringEncoding> NSStringEncodingFromIANACharSetName(std::string_view name);
// The IANA name of an encoding ("utf-8"); "" for an encoding without one.
std::string IANACharSetNameFromNSStringEncoding(NSStringEncoding encoding);
// The encoding's name in messages ("Unicode (UTF-8)", "Western (ISO Latin 1)"); "" for an
// encoding not known.
std::string localizedNameOfStringEncoding(NSStringEncoding encoding);

// The bytes as UTF-8 text; std::nullopt when they are not valid in the encoding (a strict
// decode: no replacement characters) or the encoding is unknown.
std::optional<std::string> stringFromBytes(const std::uint8_t* bytes, std::size_t length, NSStringEncoding encoding);
inline std::optional<std::string> stringFromBytes(const Bytes& bytes, NSStringEncoding encoding) {
    return stringFromBytes(bytes.data(), bytes.size(), encoding);
}
// The text's bytes in the encoding; std::nullopt when a character has no form in it.
std::optional<Bytes> bytesFromString(std::string_view text, NSStringEncoding encoding);
