#pragma once

// Text is UTF-8 everywhere; the platform counts lengths, ranges and caret positions in UTF-16
// code units. These helpers convert at that boundary only.
//
// Offsets are clamped to the text. A UTF-16 offset that falls between the two halves of a
// character outside the BMP (an emoji) maps to the start of that character; a range that
// ends inside such a character takes the whole character. Invalid UTF-8 counts one unit per
// ill-formed sequence (it converts to U+FFFD).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

struct NSRange {
    std::size_t location = 0;  // UTF-16 units
    std::size_t length = 0;    // UTF-16 units
    friend bool operator==(const NSRange&, const NSRange&) = default;
};

// The platform's "not found" location (its largest signed integer).
inline constexpr std::size_t NSNotFound = std::size_t(std::numeric_limits<std::int64_t>::max());

inline NSRange NSMakeRange(std::size_t location, std::size_t length) { return NSRange{location, length}; }
inline std::size_t NSMaxRange(NSRange range) { return range.location + range.length; }

// A range of bytes in UTF-8 text.
struct ByteRange {
    std::size_t offset = 0;
    std::size_t length = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The text's length in UTF-16 code units.
std::size_t utf16Length(std::string_view text);

// Byte offset of the character at a UTF-16 offset (text.size() at or past the end).
std::size_t byteOffsetForUTF16Offset(std::string_view text, std::size_t utf16Offset);
// byteOffsetForUTF16Offset of every offset, in one walk over the text; the offsets must be
// in ascending order.
std::vector<std::size_t> byteOffsetsForUTF16Offsets(std::string_view text, const std::vector<std::size_t>& utf16Offsets);
// UTF-16 offset of a byte offset (one inside a character counts from that character's start).
std::size_t utf16OffsetForByteOffset(std::string_view text, std::size_t byteOffset);

ByteRange byteRangeForUTF16Range(std::string_view text, NSRange range);
NSRange utf16RangeForByteRange(std::string_view text, ByteRange range);

// The part of the text in a UTF-16 range, clamped to the text.
std::string substringWithUTF16Range(std::string_view text, NSRange range);

std::u16string utf16FromUTF8(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf8FromUTF16(std::u16string_view text);
