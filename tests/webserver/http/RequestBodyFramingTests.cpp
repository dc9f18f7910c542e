/*
 * Checks how a request's headers decide where its body ends. The first test covers the
 * Content-Length value alone; the others build a whole request through framingOf and look at the
 * resulting kind, length, problem and log sentence. A request whose framing is unclear must be
 * refused, because a wrong body length would make the server read body bytes as the next request,
 * or the reverse.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "webserver/http/HTTPMessage.h"
#include "webserver/http/RequestBodyFraming.h"

namespace {

using Kind = RequestBodyFraming::Kind;
using Problem = RequestBodyFraming::Problem;

// Unlike parseString, this parser takes nothing but digits, with blanks allowed around a number. A
// comma list passes only if its entries are all present and equal, so "5, 5" gives 5 while "5, 6"
// and "5,," forms give nothing.
TEST(RequestBodyFraming, ContentLengthIsDigitsOnlyAndRepeatsMustAgree) {
    struct Case {
        const char* value;
        std::optional<std::uint64_t> length;
    };
    // The largest accepted length is 9223372036854775807, the signed 64-bit maximum; one more is
    // refused although it would fit the unsigned result type. Leading zeros are allowed and read
    // as decimal, so "007" is 7.
    const Case cases[] = {
        {"5", 5},
        {"0", 0},
        {"007", 7},
        {" 5 ", 5},
        {"5, 5", 5},
        {"5,5,5", 5},
        {"9223372036854775807", 9223372036854775807ULL},
        {"5abc", std::nullopt},
        {"-1", std::nullopt},  // would wrap to the chunked marker
        {"+5", std::nullopt},
        {"", std::nullopt},
        {"1 0", std::nullopt},
        {"0x10", std::nullopt},
        {"5, 6", std::nullopt},
        {"5,", std::nullopt},
        {"5,,5", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RequestBodyFraming::parseContentLength(c.value), c.length) << '"' << c.value << '"';
    }
}

// Builds a request from complete header lines, each ending in CRLF, and adds the blank line that
// ends the header. The request line follows expectsBody, POST or GET, but the framing is told
// expectsBody directly. The checks are EXPECT because the fatal ASSERT forms cannot be used in a
// function that returns a value.
RequestBodyFraming framingOf(const std::string& headerLines, bool expectsBody) {
    auto request = HTTPMessage::emptyRequest();
    EXPECT_TRUE(request.appendData((expectsBody ? "POST /buildstatus HTTP/1.1\r\n" : "GET / HTTP/1.1\r\n") +
                                   headerLines + "\r\n"));
    EXPECT_TRUE(request.isHeaderComplete());
    return RequestBodyFraming::forRequest(request, expectsBody);
}

// The same headers can give different results depending on expectsBody: no headers at all is
// MissingContentLength for a POST but Kind::None for a GET.
TEST(RequestBodyFraming, DecidesHowTheBodyEndsOrRefusesTheRequest) {
    struct Case {
        const char* headers;
        bool expectsBody;
        Kind kind;
        std::uint64_t length;
        Problem problem;
    };
    // Two Content-Length lines are judged like a comma list: 5 and 5 agree, 5 and 6 do not, and an
    // empty second line spoils the first. Chunked is accepted alone, in either letter case, but
    // not twice, after gzip, or beside a Content-Length. For a GET, a length of 0 means no body,
    // and 3 is UnexpectedBody.
    const Case cases[] = {
        {"Content-Length: 11\r\n", true, Kind::ContentLength, 11, Problem::None},
        {"Content-Length: 0\r\n", true, Kind::ContentLength, 0, Problem::None},
        {"Transfer-Encoding: chunked\r\n", true, Kind::Chunked, 0, Problem::None},
        {"Transfer-Encoding: Chunked\r\n", true, Kind::Chunked, 0, Problem::None},
        {"", true, Kind::Invalid, 0, Problem::MissingContentLength},
        {"Content-Length: 5abc\r\n", true, Kind::Invalid, 0, Problem::UnparsableContentLength},
        {"Content-Length: -1\r\n", true, Kind::Invalid, 0, Problem::UnparsableContentLength},
        {"Content-Length: 5\r\nContent-Length: 6\r\n", true, Kind::Invalid, 0, Problem::UnparsableContentLength},
        {"Content-Length: 5\r\ncontent-length: 5\r\n", true, Kind::ContentLength, 5, Problem::None},
        {"Content-Length: 5\r\nContent-Length:\r\n", true, Kind::Invalid, 0, Problem::UnparsableContentLength},
        {"Transfer-Encoding: gzip, chunked\r\n", true, Kind::Invalid, 0, Problem::UnsupportedTransferEncoding},
        {"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", true, Kind::Invalid, 0,
         Problem::UnsupportedTransferEncoding},
        {"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", true, Kind::Invalid, 0,
         Problem::UnsupportedTransferEncoding},
        {"", false, Kind::None, 0, Problem::None},
        {"Content-Length: 0\r\n", false, Kind::None, 0, Problem::None},
        {"Content-Length: 3\r\n", false, Kind::Invalid, 0, Problem::UnexpectedBody},
        {"Content-Length: 0x\r\n", false, Kind::Invalid, 0, Problem::UnparsableContentLength},
        // A chunked body on a GET would otherwise be read as the next request.
        {"Transfer-Encoding: chunked\r\n", false, Kind::Invalid, 0, Problem::UnsupportedTransferEncoding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.headers) + (c.expectsBody ? " (body expected)" : " (no body expected)"));
        const auto framing = framingOf(c.headers, c.expectsBody);
        EXPECT_EQ(framing.kind, c.kind);
        // The length is compared for refused requests too, and must be 0 there, so that no
        // half-parsed number is left in the result.
        EXPECT_EQ(framing.contentLength, c.length);
        EXPECT_EQ(framing.problem, c.problem);
    }
}

// The sentences are compared word for word, so a change to the log text has to be made here as
// well.
TEST(RequestBodyFraming, NamesTheConnectionsLogSentence) {
    EXPECT_EQ(framingOf("", true).logText(), "Method expects request body, but had no specified Content-Length");
    EXPECT_EQ(framingOf("Content-Length: x\r\n", true).logText(),
              "Unable to parse Content-Length header into a valid number");
    EXPECT_EQ(framingOf("Content-Length: 2\r\n", false).logText(),
              "Method not expecting request body had non-zero Content-Length");
}

}  // namespace
