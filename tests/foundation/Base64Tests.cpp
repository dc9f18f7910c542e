/*
 * Checks Base64 encoding and decoding, for byte buffers and for strings. Tables pin down padding,
 * line wrapping and tolerance of foreign characters, and a round trip then feeds wrapped output
 * back into the decoder. Input that yields no output gives nullopt, not an empty result, in both
 * directions.
 */
#include <gtest/gtest.h>

#include "foundation/NSData+Base64.h"
#include "tests/support/BytesTesting.h"

namespace {

TEST(Base64, EncodesGroupsPaddingAndLineWrapping) {
    struct Case {
        const char* name;
        std::string data;
        // Characters per line, rounded down to a multiple of 4 so that no group is split; a result
        // of 0 means no wrapping. With 75 the line holds 72 characters, so 60 bytes (80
        // characters) split into 72 and 8.
        std::size_t width;
        const char* text;
    };
    const Case cases[] = {
        {"three bytes, no padding", "abc", 0, "YWJj"},
        {"two bytes, one =", "ab", 0, "YWI="},
        {"one byte, ==", "a", 0, "YQ=="},
        {"width 4: each line followed by CR LF", "abcdef", 4, "YWJj\r\nZGVm\r\n"},
        {"width 4: last partial group has no break", "abcd", 4, "YWJj\r\nZA=="},
        {"width 1 to 3 means one line", "abcdef", 3, "YWJjZGVm"},
        {"width 6 rounds down to 4", "abcdef", 6, "YWJj\r\nZGVm\r\n"},
        {"width 75 rounds down to 72", std::string(60, 'x'), 75,
         "eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4\r\neHh4eHh4"},
        {"bytes above 127 and zero", std::string("\xff\x00\xfe", 3), 0, "/wD+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base64EncodedStringWithWrapWidth(bytesOf(c.data), c.width), std::optional<std::string>(c.text));
    }
    // Empty input has no encoding: callers get nullopt and must not expect "".
    EXPECT_EQ(base64EncodedString(Bytes()), std::nullopt);
    EXPECT_EQ(base64EncodedString(std::string()), std::nullopt);
    EXPECT_EQ(base64EncodedString(std::string("\xc3\xa9")), "w6k=");
}

TEST(Base64, DecodingSkipsWhatIsNotInTheAlphabet) {
    struct Case {
        const char* name;
        std::string text;
        // nullopt marks text from which not even one whole byte can be decoded.
        std::optional<std::string> data;
    };
    // Each alphabet character carries 6 bits. Three left-over characters hold 18 bits and give two
    // bytes, two hold 12 and give one, and a single one is too short for a byte. The URL-safe -
    // and _ are skipped, not read as values.
    const Case cases[] = {
        {"plain", "YWJj", "abc"},
        {"line breaks", "YW\r\nJj\r\n", "abc"},
        {"blanks and URL-safe characters", " YW Jj-_ ", "abc"},
        {"non-ASCII characters", "YW\xc3\xa9Jj", "abc"},
        {"padding missing, three values", "YWI", "ab"},
        {"padding missing, two values", "YQ", "a"},
        {"two groups", "YWJjZA==", "abcd"},
        {"a single left-over value is dropped", "YWJjZ", "abc"},
        {"only one value", "Y", std::nullopt},
        {"only padding", "====", std::nullopt},
        {"empty", "", std::nullopt},
        {"garbage", "!!!***", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Bytes> decoded = dataWithBase64EncodedString(c.text);
        if (!c.data) {
            EXPECT_EQ(decoded, std::nullopt);
        } else {
            EXPECT_EQ(decoded, std::optional<Bytes>(bytesOf(*c.data)));
        }
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryWidth) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = std::uint8_t(i);
    for (std::size_t width : {0, 4, 64, 76}) {
        SCOPED_TRACE(width);
        // Lengths 1, 2 and 3 give each padding form; 255 is a multiple of 3 and 256 leaves one
        // byte over.
        for (std::size_t length : {1, 2, 3, 255, 256}) {
            const Bytes data(all.begin(), all.begin() + std::ptrdiff_t(length));
            std::optional<std::string> text = base64EncodedStringWithWrapWidth(data, width);
            // Stops the test here on nullopt, because the next line dereferences the text.
            ASSERT_TRUE(text);
            EXPECT_EQ(dataWithBase64EncodedString(*text), data);
        }
    }
}

TEST(Base64, StringFormsReadTheBytesAsUTF8) {
    EXPECT_EQ(stringWithBase64EncodedString("w6k="), "\xc3\xa9");
    EXPECT_EQ(base64DecodedString("aGVsbG8="), "hello");
    EXPECT_EQ(base64DecodedData("aGVsbG8="), bytesOf("hello"));
    // 0xFF is not UTF-8.
    EXPECT_EQ(stringWithBase64EncodedString("/w=="), std::nullopt);
    // Padding alone decodes to no bytes, which is also nullopt, just like bytes that are not
    // UTF-8.
    EXPECT_EQ(stringWithBase64EncodedString("="), std::nullopt);
    EXPECT_EQ(base64EncodedStringWithWrapWidth(std::string("abcdef"), 4), "YWJj\r\nZGVm\r\n");
}

}  // namespace
