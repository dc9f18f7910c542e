/*
 * Checks MD5, SHA-1, hex and Base64 helpers against fixed vectors and against each other. The
 * tests share no state and call the helpers directly, without a server. Digests are compared
 * through the hex or Base64 helper, so a fault in an encoder can show up as a digest mismatch too.
 * Decoded Base64 goes through textOf to be compared as text, except in the round trip, which
 * compares bytes.
 */
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "webserver/http/NSData+DataDigests.h"
#include "tests/support/BytesTesting.h"

namespace {

TEST(DataDigests, DigestsMatchPublishedVectors) {
    EXPECT_EQ(hexStringValue(md5Digest("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hexStringValue(md5Digest("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hexStringValue(sha1Digest("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hexStringValue(sha1Digest("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(md5Digest("abc").size(), 16u);
    EXPECT_EQ(sha1Digest("abc").size(), 20u);
    // The WebSocket handshake's accept key, as the protocol's own example gives it.
    EXPECT_EQ(base64Encoded(sha1Digest("dGhlIHNhbXBsZSBub25jZQ==258EAFA5-E914-47DA-95CA-C5AB0DC85B11")),
              "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(DataDigests, HexIsTwoLowerCaseDigitsPerByte) {
    EXPECT_EQ(hexStringValue(Bytes{0x00, 0xab}), "00ab");
    EXPECT_EQ(hexStringValue(Bytes{0x0f, 0xf0, 0x9c}), "0ff09c");
    EXPECT_EQ(hexStringValue(Bytes{}), "");
}

TEST(DataDigests, Base64EncodesWithPadding) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    // Each pair is checked in both directions. The lengths 0 to 6 cover the three possible tails:
    // "f" leaves one byte over and needs two "=", "fo" needs one, "foo" none.
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encoded(std::string_view(plain)), encoded) << plain;
        EXPECT_EQ(textOf(base64Decoded(std::string_view(encoded))), plain) << encoded;
    }
    // The bits of fb ff bf regroup into the six-bit values 62, 63, 62, 63, the two symbols of the
    // standard alphabet that the words above never reach.
    EXPECT_EQ(base64Encoded(Bytes{0xfb, 0xff, 0xbf}), "+/+/");
}

TEST(DataDigests, Base64DecodingSkipsStrangersAndDropsUnpaddedTails) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zm9v YmFy", "foobar"},
        {"Zm9v\r\nYmFy\r\n", "foobar"},
        {"Z*m9v!", "foo"},
        {"Zm9vYmF", "foo"},   // seven characters, no padding: only the first group
        {"Zm9", ""},          // three characters, no padding: nothing
        {"Zg=", "f"},
        {"Zg==Zm9v", "f"},    // "=" ends the decoding
        {"Z===", ""},         // a lone symbol before "=" is malformed: nothing
        {"=", ""},
    };
    for (const auto& [encoded, plain] : cases) {
        EXPECT_EQ(textOf(base64Decoded(std::string_view(encoded))), plain) << encoded;
    }
}

TEST(DataDigests, Base64RoundTripsEveryByteValue) {
    // The fixed seed yields the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 random(7);
    for (std::size_t length = 0; length < 64; ++length) {
        Bytes data(length);
        for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
        EXPECT_EQ(base64Decoded(base64Encoded(data)), data) << "length " << length;
    }
}

}  // namespace
