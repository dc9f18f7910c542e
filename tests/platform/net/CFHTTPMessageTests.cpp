/*
 * Checks how CFHTTPMessage reads and writes HTTP messages, from the strict grammar of the first
 * line and header fields to the limits on line length and line count. Parsing tests start from an
 * empty message and feed it text through one of two helpers, either in one piece or a byte at a
 * time, since the result must not depend on how the bytes were split. A parse error is final, so
 * tests read the error from the message instead of stopping at the append. The writing tests set
 * fields and a body, then compare the serialised bytes or parse them again.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/CFHTTPMessage.h"

namespace {

using ParseError = CFHTTPMessage::ParseError;

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Drops the result of appendBytes on purpose: a refused message is returned like an accepted one,
// and the caller tells them apart by parseError().
CFHTTPMessage parsedRequest(const std::string& bytes) {
    auto message = CFHTTPMessage::createEmpty(true);
    message.appendBytes(bytes);
    return message;
}

// Stops at the first refused byte, so the message comes back in the state that byte left it in.
// Pass false for isRequest to parse a status line instead of a request line.
CFHTTPMessage parsedByteByByte(const std::string& bytes, bool isRequest = true) {
    auto message = CFHTTPMessage::createEmpty(isRequest);
    for (char c : bytes) {
        // The view carries its length, 1, so a NUL byte would be passed on like the others.
        if (!message.appendBytes(std::string_view(&c, 1))) break;
    }
    return message;
}

// The last three fields are compared only when error is None; rows that expect a refusal leave
// them empty.
struct RequestLineCase {
    const char* bytes;
    ParseError error;
    const char* method;
    const char* url;
    const char* version;
};

TEST(CFHTTPMessage, ParsesRequestLinesStrictly) {
    // Empty lines ahead of the request line are skipped, but inside it one space exactly separates
    // the parts. A bare LF is Malformed, not an unfinished line, and bytes such as \xc3 must
    // arrive percent-encoded.
    const RequestLineCase cases[] = {
        {"GET /index.html?a=1&b=%20 HTTP/1.1\r\n\r\n", ParseError::None, "GET", "/index.html?a=1&b=%20", "HTTP/1.1"},
        {"HEAD / HTTP/1.0\r\n\r\n", ParseError::None, "HEAD", "/", "HTTP/1.0"},
        // A version the server does not speak still parses; the connection answers it 505.
        {"GET / HTTP/1.2\r\n\r\n", ParseError::None, "GET", "/", "HTTP/1.2"},
        {"OPTIONS * HTTP/1.1\r\n\r\n", ParseError::None, "OPTIONS", "*", "HTTP/1.1"},
        {"\r\n\r\nPOST /buildstatus HTTP/1.1\r\n\r\n", ParseError::None, "POST", "/buildstatus", "HTTP/1.1"},
        {"GET  / HTTP/1.1\r\n\r\n", ParseError::Malformed, "", "", ""},
        {"GET / HTTP/1.1 \r\n\r\n", ParseError::Malformed, "", "", ""},
        {"GET /\r\n\r\n", ParseError::Malformed, "", "", ""},
        {"GET / HTTP/11\r\n\r\n", ParseError::Malformed, "", "", ""},
        {"GET / http/1.1\r\n\r\n", ParseError::Malformed, "", "", ""},
        {"G(T / HTTP/1.1\r\n\r\n", ParseError::Malformed, "", "", ""},
        {"GET /a\tb HTTP/1.1\r\n\r\n", ParseError::Malformed, "", "", ""},
        {"GET /caf\xc3\xa9 HTTP/1.1\r\n\r\n", ParseError::Malformed, "", "", ""},
        {"GET / HTTP/1.1\n\n", ParseError::Malformed, "", "", ""},
        {"GET / HTTP/1.1\r\r\n\r\n", ParseError::Malformed, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto message = parsedRequest(c.bytes);
        EXPECT_EQ(message.parseError(), c.error);
        if (c.error == ParseError::None) {
            EXPECT_TRUE(message.isHeaderComplete());
            EXPECT_EQ(message.requestMethod(), c.method);
            EXPECT_EQ(message.requestURL(), c.url);
            EXPECT_EQ(message.version(), c.version);
        } else {
            // Each refused text ends in an empty line, so this also shows that the empty line does
            // not complete a message already in error.
            EXPECT_FALSE(message.isHeaderComplete());
        }
    }
}

TEST(CFHTTPMessage, RefusesMalformedHeaderLines) {
    // Strings rather than char pointers, because one case holds a NUL: its length, 8, is given so
    // that the text is not cut at "X: a". The literal after \x7f is split since the b would
    // otherwise be read as a further hex digit.
    const std::string cases[] = {
        "Host a\r\n",               // no colon
        "Host : a\r\n",             // blank before the colon
        ": a\r\n",                  // no name
        "Ho\"st: a\r\n",            // not a token
        " folded: first\r\n",       // a continuation with nothing to continue
        std::string("X: a\0b\r\n", 8),
        "X: a\x7f" "b\r\n",
        "X: a\nb\r\n",
    };
    for (const auto& line : cases) {
        SCOPED_TRACE(line);
        // The request line before and the empty line after are both valid, so the line under test
        // is the one cause of the error.
        auto message = parsedRequest(std::string("GET / HTTP/1.1\r\n") + line + "\r\n");
        EXPECT_EQ(message.parseError(), ParseError::Malformed);
        // The appended header is well formed, so its refusal comes from the earlier error.
        EXPECT_FALSE(message.appendBytes("Y: b\r\n\r\n")) << "an invalid message stays invalid";
    }
}

TEST(CFHTTPMessage, LooksUpHeadersIgnoringCaseAndJoinsRepeats) {
    // Accept and X-Empty are repeated in another case, and Folded runs over two continuation
    // lines, one begun by spaces and one by a tab. Each fold must come out as a single space.
    const auto message = parsedRequest(
        "POST /upload HTTP/1.1\r\n"
        "Host: stelvane.local:12345\r\n"
        "accept: text/html\r\n"
        "X-Empty:\r\n"
        "Cache-Control:   no-cache  \r\n"
        "ACCEPT: application/json\r\n"
        "Folded: first\r\n"
        "   second\r\n"
        "\tthird\r\n"
        "x-empty: later\r\n"
        "Cache-Control:\r\n"
        "\r\n");
    ASSERT_TRUE(message.isHeaderComplete());
    EXPECT_EQ(message.headerFieldValue("HOST"), "stelvane.local:12345");
    EXPECT_EQ(message.headerFieldValue("Accept"), "text/html, application/json");
    // An empty repeat leaves its comma, so that it is not mistaken for no repeat at all.
    EXPECT_EQ(message.headerFieldValue("x-empty"), ", later");
    // Blanks around "no-cache" are trimmed, and the empty repeat adds a comma with no space after
    // it.
    EXPECT_EQ(message.headerFieldValue("Cache-Control"), "no-cache,");
    EXPECT_EQ(message.headerFieldValue("Folded"), "first second third");
    EXPECT_EQ(message.headerFieldValue("Content-Length"), std::nullopt);

    // A joined field stays where it first appeared and keeps its first spelling: "accept" remains
    // second although "ACCEPT" comes after Cache-Control.
    const std::vector<CFHTTPHeaderField> expected = {
        {"Host", "stelvane.local:12345"}, {"accept", "text/html, application/json"}, {"X-Empty", ", later"},
        {"Cache-Control", "no-cache,"},   {"Folded", "first second third"},
    };
    EXPECT_EQ(message.allHeaderFields(), expected);
}

TEST(CFHTTPMessage, CollectsBytesAfterTheHeaderAsBody) {
    // "Build started" is 13 bytes while Content-Length says 11. All 13 are kept, so code that
    // needs the body to end at its length must cut it there itself.
    auto message = parsedRequest("POST /buildstatus HTTP/1.1\r\nContent-Length: 11\r\n\r\nBuild ");
    ASSERT_TRUE(message.isHeaderComplete());
    EXPECT_TRUE(message.appendBytes("started"));
    EXPECT_EQ(text(message.body()), "Build started");
}

TEST(CFHTTPMessage, ByteByByteParsesLikeOnePiece) {
    // Has a repeated field and a body without a Content-Length, so joining and the switch from
    // header to body are both crossed one byte at a time.
    const std::string request =
        "GET /Web/index.html?x=%2F HTTP/1.1\r\n"
        "Host: 192.0.2.1:12345\r\n"
        "User-Agent: probe\r\n"
        "Accept: */*\r\n"
        "Accept: text/plain\r\n"
        "Range: bytes=0-99\r\n"
        "\r\n"
        "tail";
    const auto whole = parsedRequest(request);
    const auto pieces = parsedByteByByte(request);
    ASSERT_TRUE(pieces.isHeaderComplete());
    EXPECT_EQ(pieces.requestMethod(), whole.requestMethod());
    EXPECT_EQ(pieces.requestURL(), whole.requestURL());
    EXPECT_EQ(pieces.allHeaderFields(), whole.allHeaderFields());
    EXPECT_EQ(pieces.body(), whole.body());
    // Comparing the two messages alone would pass if both lost the body, so the text is checked as
    // well.
    EXPECT_EQ(text(pieces.body()), "tail");
}

TEST(CFHTTPMessage, LineLengthLimitCountsTheLineEnd) {
    const std::string prefix = "X-Long: ";
    // lineLength covers the 8 bytes of the prefix and the 2 of the line end: 8190 gives 8180
    // letters. It must be at least 10, or the unsigned subtraction wraps round.
    const auto headerOfLength = [&](std::size_t lineLength) {
        return prefix + std::string(lineLength - prefix.size() - 2, 'a') + "\r\n";
    };
    const std::string requestLine = "GET / HTTP/1.1\r\n";

    // 8190 bytes with the CRLF is the longest line accepted and 8191 the first refused, in one
    // piece and byte by byte alike.
    EXPECT_EQ(parsedRequest(requestLine + headerOfLength(8190) + "\r\n").parseError(), ParseError::None);
    EXPECT_EQ(parsedRequest(requestLine + headerOfLength(8191) + "\r\n").parseError(), ParseError::LineTooLong);
    EXPECT_EQ(parsedByteByByte(requestLine + headerOfLength(8190) + "\r\n").parseError(), ParseError::None);
    EXPECT_EQ(parsedByteByByte(requestLine + headerOfLength(8191) + "\r\n").parseError(), ParseError::LineTooLong);
    // The request line has the same limit: 5 + 8200 + 9 bytes and the line end make 8216.
    EXPECT_EQ(parsedRequest("GET /" + std::string(8200, 'a') + " HTTP/1.1\r\n\r\n").parseError(),
              ParseError::LineTooLong);

    // A line that never ends is refused as soon as it cannot fit any more, not kept growing.
    auto endless = CFHTTPMessage::createEmpty(true);
    // The unfinished line holds 8003 bytes here, still within the limit; the next 200 take it to
    // 8203 with no line end seen.
    EXPECT_TRUE(endless.appendBytes(requestLine + "X: " + std::string(8000, 'a')));
    EXPECT_FALSE(endless.appendBytes(std::string(200, 'a')));
    EXPECT_EQ(endless.parseError(), ParseError::LineTooLong);
}

TEST(CFHTTPMessage, AtMostOneHundredLinesBeforeTheEmptyLine) {
    const auto requestWithHeaders = [](int headers) {
        std::string request = "GET / HTTP/1.1\r\n";
        for (int i = 0; i < headers; ++i) request += "X-" + std::to_string(i) + ": v\r\n";
        return request + "\r\n";
    };
    // The request line counts and the closing empty line does not: 99 headers make 100 lines, the
    // most allowed, and 100 headers make 101.
    EXPECT_EQ(parsedRequest(requestWithHeaders(99)).parseError(), ParseError::None);
    EXPECT_EQ(parsedRequest(requestWithHeaders(100)).parseError(), ParseError::TooManyLines);
    // Empty lines before the request line count too, so they cannot be sent forever.
    std::string emptyLines;
    for (int i = 0; i < 101; ++i) emptyLines += "\r\n";
    EXPECT_EQ(parsedRequest(emptyLines).parseError(), ParseError::TooManyLines);
}

TEST(CFHTTPMessage, SerialisesResponsesThatParseBack) {
    // With no description given, the reason phrase comes from the status code, here "Not Found".
    auto response = CFHTTPMessage::createResponse(404, std::nullopt, kCFHTTPVersion1_1);
    EXPECT_TRUE(response.setHeaderFieldValue("Content-Length", "0"));
    EXPECT_TRUE(response.setHeaderFieldValue("Accept-Ranges", "bytes"));
    // Setting replaces where parsing joins: the value becomes 5, while the field keeps its first
    // place and its first spelling, "Content-Length".
    EXPECT_TRUE(response.setHeaderFieldValue("content-length", "5"));
    response.setBody(Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(text(response.serializedMessage()),
              "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\nAccept-Ranges: bytes\r\n\r\nhello");

    // Created with false, so that the first line is read as a status line.
    auto parsed = CFHTTPMessage::createEmpty(false);
    EXPECT_TRUE(parsed.appendBytes(response.serializedMessage()));
    EXPECT_TRUE(parsed.isHeaderComplete());
    EXPECT_EQ(parsed.responseStatusCode(), 404);
    EXPECT_EQ(parsed.responseStatusDescription(), "Not Found");
    EXPECT_EQ(parsed.allHeaderFields(), response.allHeaderFields());
    EXPECT_EQ(parsed.body(), response.body());

    // A description that is given is written as it stands, and neither message below gains a
    // header field that was not set.
    const auto handshake = CFHTTPMessage::createResponse(101, "Web Socket Protocol Handshake", kCFHTTPVersion1_1);
    EXPECT_EQ(text(handshake.serializedMessage()), "HTTP/1.1 101 Web Socket Protocol Handshake\r\n\r\n");
    const auto request = CFHTTPMessage::createRequest("GET", "/chat?x=1", kCFHTTPVersion1_0);
    EXPECT_EQ(text(request.serializedMessage()), "GET /chat?x=1 HTTP/1.0\r\n\r\n");
}

TEST(CFHTTPMessage, RefusesHeaderValuesThatWouldForgeLines) {
    auto response = CFHTTPMessage::createResponse(302, std::nullopt, kCFHTTPVersion1_1);
    // A CRLF in the value would end the line and start a Set-Cookie field of its own. Refused
    // fields leave nothing behind, which the empty list below confirms.
    EXPECT_FALSE(response.setHeaderFieldValue("Location", "/a\r\nSet-Cookie: x=1"));
    EXPECT_FALSE(response.setHeaderFieldValue("Bad Name", "v"));
    EXPECT_FALSE(response.setHeaderFieldValue("", "v"));
    EXPECT_TRUE(response.allHeaderFields().empty());

    // The reason phrase is not refused but loses its CR and LF, so the forged field ends up as
    // harmless text on the status line.
    const auto forged = CFHTTPMessage::createResponse(200, "OK\r\nX-Forged: 1", kCFHTTPVersion1_1);
    EXPECT_EQ(text(forged.serializedMessage()), "HTTP/1.1 200 OKX-Forged: 1\r\n\r\n");
}

TEST(CFHTTPMessage, ParsesStatusLines) {
    // Where ok is false, status 0 and an empty description are still checked: a refused line must
    // not leave half-read values.
    struct Case {
        const char* bytes;
        bool ok;
        int status;
        const char* description;
    };
    // The reason may be missing together with its space, as after 204, but the code needs three
    // digits and may not start with 0.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", true, 200, "OK"},
        {"HTTP/1.0 503 Service Unavailable\r\n\r\n", true, 503, "Service Unavailable"},
        {"HTTP/1.1 204\r\n\r\n", true, 204, ""},
        {"HTTP/1.1 20 OK\r\n\r\n", false, 0, ""},
        {"HTTP/1.1 099 Low\r\n\r\n", false, 0, ""},
        {"HTTP/1.1 200OK\r\n\r\n", false, 0, ""},
        {"ICY 200 OK\r\n\r\n", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // A refused line ends the feeding early, at the byte that showed the error.
        const auto message = parsedByteByByte(c.bytes, false);
        EXPECT_EQ(message.isHeaderComplete(), c.ok);
        EXPECT_EQ(message.responseStatusCode(), c.status);
        EXPECT_EQ(message.responseStatusDescription(), c.description);
    }
}

}  // namespace
