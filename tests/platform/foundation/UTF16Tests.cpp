/*
 * Checks the conversions between UTF-8 byte positions and the UTF-16 units in which an NSRange
 * counts. Much of it runs on one short text whose emoji takes four bytes but two units, so the two
 * counts drift apart after it. Lengths, ranges, single offsets, whole strings and lists of offsets
 * are covered, along with positions inside a character, past the end and in ill-formed input.
 */
#include <gtest/gtest.h>

#include "platform/foundation/UTF16.h"

namespace {

// "a😀b": a (1 byte, 1 unit), 😀 (4 bytes, 2 units), b (1 byte, 1 unit).
const std::string kEmoji = "a\xF0\x9F\x98\x80" "b";

TEST(UTF16, LengthsCountUTF16Units) {
    struct Case {
        // A std::string rather than a C string, so the row with an embedded zero byte keeps all
        // three of its characters.
        std::string text;
        std::size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"Grüße", 5},
        {"€", 1},
        {kEmoji, 4},
        {"😀😀", 4},
        {std::string("a\0b", 3), 3},
        {"\xFF", 1},              // an invalid byte is one replacement character
        {"\xE2\x82", 1},          // a cut-off sequence too
        {"\xF0\x9F\x98" "b", 2},  // ...and the next character is not swallowed
    };
    for (const Case& c : cases) EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

TEST(UTF16, RangesMapToByteRangesAndBack) {
    struct Case {
        NSRange units;
        // Location and length in bytes. For units {2, 2} the start moves back to the emoji's first
        // byte, 1, and the end is the text's end, 6, which gives {1, 5}.
        ByteRange bytes;
        std::string text;
    };
    const Case cases[] = {
        {{0, 1}, {0, 1}, "a"},
        {{1, 2}, {1, 4}, "😀"},
        {{3, 1}, {5, 1}, "b"},
        {{0, 4}, {0, 6}, kEmoji},
        {{1, 1}, {1, 4}, "😀"},   // a range ending inside the emoji takes all of it
        {{2, 1}, {1, 4}, "😀"},   // one starting inside it starts at its beginning
        {{2, 2}, {1, 5}, "😀b"},
        {{2, 0}, {1, 0}, ""},
        {{4, 0}, {6, 0}, ""},
        {{3, 10}, {5, 1}, "b"},  // clamped to the text
        {{9, 2}, {6, 0}, ""},
        {{NSNotFound, NSNotFound}, {6, 0}, ""},
        {{0, SIZE_MAX}, {0, 6}, kEmoji},
    };
    for (const Case& c : cases) {
        // An empty range stays empty even inside the emoji: {2, 0} moves to byte 1 without growing
        // to cover the character.
        EXPECT_EQ(byteRangeForUTF16Range(kEmoji, c.units), c.bytes) << c.units.location << "," << c.units.length;
        EXPECT_EQ(substringWithUTF16Range(kEmoji, c.units), c.text) << c.units.location << "," << c.units.length;
    }

    EXPECT_EQ(utf16RangeForByteRange(kEmoji, {1, 4}), NSMakeRange(1, 2));
    EXPECT_EQ(utf16RangeForByteRange(kEmoji, {5, 1}), NSMakeRange(3, 1));
    EXPECT_EQ(utf16RangeForByteRange(kEmoji, {2, 1}), NSMakeRange(1, 2)) << "inside the emoji: the whole emoji";
    // Byte 4 is the emoji's last, so the start goes back to unit 1; the end is clamped to unit 4.
    EXPECT_EQ(utf16RangeForByteRange(kEmoji, {4, 100}), NSMakeRange(1, 3));
    EXPECT_EQ(utf16RangeForByteRange(kEmoji, {100, 1}), NSMakeRange(4, 0));
}

TEST(UTF16, OffsetsConvertBothWays) {
    // Indexed by unit offset. An offset inside the emoji goes down to its start, and the last
    // entry, one past the end, stays at 6.
    const std::size_t bytesForUnits[] = {0, 1, 1, 5, 6, 6};  // unit offset 2 is inside the emoji
    for (std::size_t units = 0; units < std::size(bytesForUnits); ++units)
        EXPECT_EQ(byteOffsetForUTF16Offset(kEmoji, units), bytesForUnits[units]) << units;
    // Indexed by byte offset: bytes 2 to 4 lie inside the emoji and give its first unit, and byte
    // 7 is past the end.
    const std::size_t unitsForBytes[] = {0, 1, 1, 1, 1, 3, 4, 4};
    for (std::size_t bytes = 0; bytes < std::size(unitsForBytes); ++bytes)
        EXPECT_EQ(utf16OffsetForByteOffset(kEmoji, bytes), unitsForBytes[bytes]) << bytes;
}

TEST(UTF16, ConvertsBetweenUTF8AndUTF16) {
    const std::u16string units = utf16FromUTF8(kEmoji);
    EXPECT_EQ(units, (std::u16string{u'a', char16_t(0xD83D), char16_t(0xDE00), u'b'}));
    EXPECT_EQ(utf8FromUTF16(units), kEmoji);
    EXPECT_EQ(utf8FromUTF16(utf16FromUTF8("Grüße €")), "Grüße €");
    EXPECT_EQ(utf16FromUTF8("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(utf8FromUTF16(std::u16string{u'x', char16_t(0xD83D)}), "x\uFFFD") << "a lone surrogate";
    EXPECT_EQ(utf8FromUTF16(std::u16string{char16_t(0xDE00), u'y'}), "\uFFFDy");
}

TEST(UTF16, ManyOffsetsInOneWalkAgreeWithOneAtATime) {
    // ASCII, two-byte, a surrogate pair, an ill-formed byte, CR LF.
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80x\xFFy\r\nz";
    std::vector<std::size_t> offsets;
    // Runs two units beyond the length, so the clamping at the end is compared as well.
    for (std::size_t units = 0; units <= utf16Length(text) + 2; ++units) offsets.push_back(units);
    const std::vector<std::size_t> bytes = byteOffsetsForUTF16Offsets(text, offsets);
    ASSERT_EQ(bytes.size(), offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i)
        EXPECT_EQ(bytes[i], byteOffsetForUTF16Offset(text, offsets[i])) << "offset " << offsets[i];
    EXPECT_TRUE(byteOffsetsForUTF16Offsets(text, {}).empty());
}

}  // namespace
