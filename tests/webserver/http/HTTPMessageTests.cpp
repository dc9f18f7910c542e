/*
 * Feeds requests to the message parser as text and checks the fields, version support and error
 * kind it reports, then builds responses and compares their serialized bytes. Each test starts
 * from fresh messages, so a parse error in one can't affect another.
 */
#include <string>

#include <gtest/gtest.h>

#include "webserver/http/HTTPMessage.h"
#include "tests/support/BytesTesting.h"

namespace {

TEST(HTTPMessage, ReadsARequestLineByLineAsTheConnectionFeedsIt) {
    auto request = HTTPMessage::emptyRequest();
    for (const char* line : {"GET /Web/index.html?build=7 HTTP/1.1\r\n", "Host: 192.0.2.1:12345\r\n",
                             "connection: Keep-Alive\r\n"}) {
        EXPECT_TRUE(request.appendData(line));
        // Well-formed lines are accepted while the header is still open; the empty line appended
        // after the loop is what completes it.
        EXPECT_FALSE(request.isHeaderComplete());
    }
    EXPECT_TRUE(request.appendData("\r\n"));
    ASSERT_TRUE(request.isHeaderComplete());
    EXPECT_EQ(request.method(), "GET");
    EXPECT_EQ(request.url(), "/Web/index.html?build=7");
    EXPECT_EQ(request.version(), "HTTP/1.1");
    // The field was sent as "connection", so this lookup depends on names matching without regard
    // to case, while the value keeps its own.
    EXPECT_EQ(request.headerField("Connection"), "Keep-Alive");
    EXPECT_EQ(request.headerField("Content-Length"), std::nullopt);
}

TEST(HTTPMessage, OnlyHTTP10And11AreSupportedVersions) {
    const std::pair<const char*, bool> cases[] = {
        {"HTTP/1.1", true}, {"HTTP/1.0", true}, {"HTTP/1.2", false}, {"HTTP/2.0", false}, {"HTTP/0.9", false},
    };
    for (const auto& [version, supported] : cases) {
        auto request = HTTPMessage::emptyRequest();
        // An unsupported version must still parse: "HTTP/2.0" is accepted here and turned down by
        // hasSupportedVersion() below.
        ASSERT_TRUE(request.appendData(std::string("GET / ") + version + "\r\n\r\n"));
        EXPECT_EQ(request.version(), version);
        EXPECT_EQ(request.hasSupportedVersion(), supported) << version;
    }
}

TEST(HTTPMessage, ToldApartMalformedBytesFromBrokenLimits) {
    auto malformed = HTTPMessage::emptyRequest();
    // The line without a colon fails the append itself, before any empty line ends the header.
    EXPECT_FALSE(malformed.appendData("GET / HTTP/1.1\r\nNo colon here\r\n"));
    EXPECT_EQ(malformed.parseError(), CFHTTPMessage::ParseError::Malformed);

    auto tooLong = HTTPMessage::emptyRequest();
    // These 9005 bytes hold no line end, so the limit has to apply to a line still being received.
    EXPECT_FALSE(tooLong.appendData("GET /" + std::string(9000, 'x')));
    EXPECT_EQ(tooLong.parseError(), CFHTTPMessage::ParseError::LineTooLong);
}

TEST(HTTPMessage, BuildsErrorAndHandshakeResponses) {
    // With nullopt as the reason, the phrase follows from the code: 404 gives "Not Found".
    auto notFound = HTTPMessage::response(404, std::nullopt, kCFHTTPVersion1_1);
    notFound.setHeaderField("Content-Length", "0");
    EXPECT_EQ(textOf(notFound.messageData()), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(notFound.statusCode(), 404);

    auto received = HTTPMessage::response(200, std::nullopt, kCFHTTPVersion1_1);
    received.setHeaderField("Content-Length", "8");
    received.setBody(Bytes{'R', 'e', 'c', 'e', 'i', 'v', 'e', 'd'});
    EXPECT_EQ(textOf(received.messageData()), "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nReceived");

    // A reason passed in replaces the standard phrase for 101.
    auto handshake = HTTPMessage::response(101, "Web Socket Protocol Handshake", kCFHTTPVersion1_1);
    handshake.setHeaderField("Upgrade", "WebSocket");
    EXPECT_EQ(textOf(handshake.messageData()),
              "HTTP/1.1 101 Web Socket Protocol Handshake\r\nUpgrade: WebSocket\r\n\r\n");
}

}  // namespace
