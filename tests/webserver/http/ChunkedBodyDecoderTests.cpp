/*
 * Feeds chunked HTTP bodies to the decoder whole and in small pieces, and checks that the cut
 * makes no difference. One helper drives every test: it creates a decoder, appends piece after
 * piece until the decoder is done, has failed or the input runs out, and gathers body, bytes
 * consumed and final state. The tests then compare these for good bodies, malformed ones, a
 * maximum body length and a limit on lines.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/webserver/http/ByteView.h"

#include "webserver/http/ChunkedBodyDecoder.h"

namespace {

using Error = ChunkedBodyDecoder::Error;

struct Outcome {
    std::string body;
    std::size_t consumed = 0;
    bool done = false;
    Error error = Error::None;
};

// linesUsed is the number of header lines already counted before the body, and trailer lines add
// to it. pieceSize must not be 0, or the loop would never advance.
Outcome decode(std::string_view input, std::size_t pieceSize, std::uint32_t linesUsed = 1,
               std::uint64_t maximumBodyLength = UINT64_MAX) {
    ChunkedBodyDecoder decoder(linesUsed, maximumBodyLength);
    Outcome outcome;
    const auto collect = [&](std::span<const std::uint8_t> data) { outcome.body.append(data.begin(), data.end()); };
    for (std::size_t at = 0; at < input.size() && !decoder.isDone() && !decoder.hasFailed(); at += pieceSize) {
        const auto piece = input.substr(at, pieceSize);
        // The next piece starts at a fixed step whatever was consumed, so the sum is a true offset
        // into the input only while an unfinished decoder takes each piece whole.
        outcome.consumed += decoder.append(byteView(piece), collect);
    }
    outcome.done = decoder.isDone();
    outcome.error = decoder.error();
    // Checked here so that every decode, failed ones included, compares the decoder's own count
    // with the bytes it delivered.
    EXPECT_EQ(decoder.bodyLength(), outcome.body.size());
    return outcome;
}

TEST(ChunkedBodyDecoder, DecodesBodiesFedInAnyPieces) {
    struct Case {
        std::string_view input;
        std::string_view body;
    };
    // The case with size 0005 carries CR and LF as data, so chunk data must be taken by count and
    // not searched for line ends.
    const Case cases[] = {
        {"5\r\nhello\r\n0\r\n\r\n", "hello"},
        {"5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "hello world"},
        {"A\r\n0123456789\r\n0\r\n\r\n", "0123456789"},
        {"a;name=value\r\n0123456789\r\n0 ; last\r\n\r\n", "0123456789"},
        {"0005\r\n\r\n\r\n\r\r\n0\r\n\r\n", "\r\n\r\n\r"},
        {"3\r\nabc\r\n0\r\nExpires: never\r\nX-Checksum: 1\r\n\r\n", "abc"},
        {"0\r\n\r\n", ""},
    };
    for (const auto& c : cases) {
        // Single bytes split each CR from its LF, and threes cut at shifting places.
        for (std::size_t pieceSize : {c.input.size(), std::size_t(1), std::size_t(3)}) {
            SCOPED_TRACE(std::string(c.input) + " in pieces of " + std::to_string(pieceSize));
            const auto outcome = decode(c.input, pieceSize);
            EXPECT_TRUE(outcome.done);
            EXPECT_EQ(outcome.error, Error::None);
            EXPECT_EQ(outcome.body, c.body);
            EXPECT_EQ(outcome.consumed, c.input.size());
        }
    }
}

TEST(ChunkedBodyDecoder, LeavesTheNextRequestUntouched) {
    const std::string_view input = "2\r\nok\r\n0\r\n\r\nGET /next HTTP/1.1\r\n\r\n";
    const auto outcome = decode(input, input.size());
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(outcome.body, "ok");
    EXPECT_EQ(input.substr(outcome.consumed), "GET /next HTTP/1.1\r\n\r\n");
}

TEST(ChunkedBodyDecoder, RefusesBadSizesAndMissingLineEnds) {
    struct Case {
        std::string input;
        Error error;
    };
    const Case cases[] = {
        {"5x\r\nhello\r\n0\r\n\r\n", Error::BadChunkSize},
        {"x\r\n", Error::BadChunkSize},
        {"\r\n", Error::BadChunkSize},
        {" 5\r\n", Error::BadChunkSize},
        {"-5\r\n", Error::BadChunkSize},
        {"0x5\r\n", Error::BadChunkSize},
        {"5 \r\n", Error::BadChunkSize},
        {"5;a\x01\r\n", Error::BadChunkSize},
        {"5\n" + std::string(300, 'a'), Error::LineTooLong},  // a bare LF does not end the line
        {"10000000000000000\r\n", Error::BadChunkSize},  // 2^64: past 64 bits
        {"5\r\nhelloXY0\r\n\r\n", Error::MissingChunkEnd},
        {"5\r\nhello\n0\r\n\r\n", Error::MissingChunkEnd},
        {std::string(199, '0') + "5\r\n", Error::LineTooLong},
        {"0\r\nX-Long: " + std::string(8200, 'a') + "\r\n\r\n", Error::LineTooLong},
    };
    for (const auto& c : cases) {
        for (std::size_t pieceSize : {c.input.size(), std::size_t(1)}) {
            SCOPED_TRACE(c.input.substr(0, 40) + " in pieces of " + std::to_string(pieceSize));
            const auto outcome = decode(c.input, pieceSize);
            EXPECT_FALSE(outcome.done);
            EXPECT_EQ(outcome.error, c.error);
        }
    }
    EXPECT_EQ(decode("ffffffffffffffff\r\nabc", 64).error, Error::None) << "the largest size still parses";
    // With its line end this size line is 200 bytes long and passes. The refused one above, with
    // 199 zeros, is 202.
    EXPECT_EQ(decode(std::string(197, '0') + "5\r\nhello\r\n0\r\n\r\n", 64).body, "hello");
}

TEST(ChunkedBodyDecoder, RefusesAChunkPastTheMaximumOnItsSizeLine) {
    struct Case {
        const char* name;
        std::string_view input;
        std::string_view body;
        std::size_t consumed;
        Error error;
    };
    // The refused chunk's size line is consumed but none of its data. For the second chunk that is
    // 3 + 6 + 2 bytes for the first and 3 for the line "5", so 14; with a maximum of 10 only 4
    // bytes were left.
    const Case cases[] = {
        {"one past the maximum", "b\r\nabc", "", 3, Error::BodyTooLarge},
        {"largest 64-bit size", "ffffffffffffffff\r\nabc", "", 18, Error::BodyTooLarge},
        {"second chunk past what is left", "6\r\n012345\r\n5\r\nab", "012345", 14, Error::BodyTooLarge},
        {"exactly the maximum", "6\r\n012345\r\n4\r\n6789\r\n0\r\n\r\n", "0123456789", 25, Error::None},
    };
    for (const auto& c : cases) {
        for (std::size_t pieceSize : {c.input.size(), std::size_t(1)}) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(pieceSize));
            const auto outcome = decode(c.input, pieceSize, 1, 10);
            EXPECT_EQ(outcome.error, c.error);
            EXPECT_EQ(outcome.body, c.body);
            EXPECT_EQ(outcome.consumed, c.consumed);
        }
    }
}

TEST(ChunkedBodyDecoder, TrailerLinesCountWithTheHeaderLines) {
    const std::string body = "1\r\na\r\n0\r\nX-One: 1\r\nX-Two: 2\r\n\r\n";
    // Three trailer lines (the empty one included) after 97 header lines make 100: allowed.
    EXPECT_TRUE(decode(body, body.size(), 97).done);
    // 98 and the three trailer lines make 101, one too many. The chunk size lines are not counted,
    // or 97 would have failed as well.
    const auto tooMany = decode(body, body.size(), 98);
    EXPECT_FALSE(tooMany.done);
    EXPECT_EQ(tooMany.error, Error::TooManyLines);
}

}  // namespace
