/*
 * Drives an HTTP server over real sockets and checks both the bytes it answers and what becomes of
 * the connection afterwards. Most tests start a TestServer, connect a Client, send literal request
 * text and read the reply; tables of cases pair a request with its outcome. Replies must be read
 * in the order the requests were sent, because whatever is left unread would be taken for the next
 * answer. Special connection classes supply echoing, small body limits and responses that report
 * data at awkward moments.
 */
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/http/ServerTesting.h"
#include "tests/webserver/http/TestConnections.h"
#include "webserver/http/HTTPDataResponse.h"

namespace {

TEST(HTTPConnection, ServesFilesAndIndexesOneRequestAfterAnotherOnOneConnection) {
    TestServer server;
    Client client(server.port());
    ASSERT_TRUE(client.isConnected());

    struct Case {
        std::string request;
        // Tells the reader that no body follows. A HEAD reply announces a length without sending
        // those bytes, so a reader that trusted the length would wait for them in vain.
        bool head;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {getMessage("/data.bin"), false, 200, TestServer::dataFile()},
        {"HEAD /data.bin HTTP/1.1\r\nHost: test\r\n\r\n", true, 200, ""},
        {getMessage("/"), false, 200, "<h1>root</h1>"},
        {getMessage("/docs/"), false, 200, "<p>docs</p>"},
        {getMessage("/missing.txt"), false, 404, ""},
        {getMessage("/empty.txt"), false, 200, ""},
        {getMessage("/index.html?build=7"), false, 200, "<h1>root</h1>"},
    };
    // All requests go over one connection, so the 404 in the middle must leave it usable.
    // Accept-Ranges and a well-formed Date are expected on each reply, errors and empty files
    // included.
    for (const auto& c : cases) {
        ASSERT_TRUE(client.send(c.request)) << c.request;
        const auto reply = client.readReply(c.head);
        ASSERT_TRUE(reply) << c.request;
        EXPECT_EQ(reply->status, c.status) << c.request;
        EXPECT_EQ(reply->body, c.body) << c.request;
        EXPECT_EQ(reply->header("Accept-Ranges"), "bytes");
        EXPECT_TRUE(std::regex_match(reply->header("Date").value_or(""),
                                     std::regex(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d GMT)")))
            << reply->header("Date").value_or("");
    }
    // HEAD tells the length it does not send.
    ASSERT_TRUE(client.send("HEAD /data.bin HTTP/1.1\r\nHost: test\r\n\r\n"));
    EXPECT_EQ(client.readReply(true)->header("Content-Length"), "1000");
}

TEST(HTTPConnection, AnswersByteRangesAndSendsTheWholeFileForRangesItCannotServe) {
    TestServer server;
    const std::string data = TestServer::dataFile();
    struct Case {
        const char* range;
        int status;
        const char* contentRange;
        std::string body;
    };
    // The file has 1000 bytes, numbered 0 to 999. "-100" means the last hundred, so it starts at
    // 1000 - 100 = 900, and the lone "7" is taken as 7-7. Ranges that reach past the end, select
    // nothing, use another unit or overlap are ignored: the whole file goes out with 200, not an
    // error.
    const Case cases[] = {
        {"bytes=0-99", 206, "bytes 0-99/1000", data.substr(0, 100)},
        {"bytes=-100", 206, "bytes 900-999/1000", data.substr(900)},
        {"bytes=950-", 206, "bytes 950-999/1000", data.substr(950)},
        {"bytes=7", 206, "bytes 7-7/1000", data.substr(7, 1)},
        {"bytes=0-1000", 200, nullptr, data},
        {"bytes=-0", 200, nullptr, data},
        {"bytes=1000-", 200, nullptr, data},
        {"items=0-9", 200, nullptr, data},
        {"bytes=0-9,5-14", 200, nullptr, data},
        {"bytes=", 200, nullptr, data},
    };
    Client client(server.port());
    for (const auto& c : cases) {
        ASSERT_TRUE(client.send(getMessage("/data.bin", std::string("Range: ") + c.range + "\r\n")));
        const auto reply = client.readReply();
        ASSERT_TRUE(reply) << c.range;
        EXPECT_EQ(reply->status, c.status) << c.range;
        // A null contentRange means the header must be missing altogether; an empty one would fail
        // the comparison.
        EXPECT_EQ(reply->header("Content-Range"), c.contentRange ? std::optional<std::string>(c.contentRange) : std::nullopt)
            << c.range;
        EXPECT_EQ(reply->body, c.body) << c.range;
    }
}

TEST(HTTPConnection, SendsSeveralRangesAsAMultipartBodyInByteOrder) {
    TestServer server;
    const std::string data = TestServer::dataFile();
    Client client(server.port());
    // The ranges are asked for in descending order, while the expected body lists 0-9 first: the
    // server sorts them by position.
    ASSERT_TRUE(client.send(getMessage("/data.bin", "Range: bytes=20-29, 0-9\r\n")));
    const auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    const std::string type = reply->header("Content-Type").value_or("");
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test.
    ASSERT_EQ(type.rfind("multipart/byteranges; boundary=", 0), 0u) << type;
    const std::string boundary = type.substr(type.find('=') + 1);
    // The length covers the delimiters and part headers as well as the file's bytes. For these two
    // ranges that is far more than the 20 bytes asked for.
    EXPECT_EQ(reply->header("Content-Length"), std::to_string(reply->body.size()));
    const std::string expected = "\r\n--" + boundary + "\r\nContent-Range: bytes 0-9/1000\r\n\r\n" + data.substr(0, 10) +
                                 "\r\n--" + boundary + "\r\nContent-Range: bytes 20-29/1000\r\n\r\n" + data.substr(20, 10) +
                                 "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(reply->body, expected);
}

// Data.bin's bytes (plain or chunked) that, with every portion it hands out, tells its
// connection it has data although nothing new has come: an asynchronous response may call at
// any moment, after its last range or chunk was sent included.
class NudgingResponse : public HTTPDataResponse {
public:
    // Holds the connection weakly, so the response does not keep its connection alive. Once the
    // connection is gone, the notification in readDataOfLength is skipped.
    NudgingResponse(std::weak_ptr<HTTPConnection> connection, bool chunked)
        : HTTPDataResponse(dataBytes()), connection_(std::move(connection)), chunked_(chunked) {}
    bool isChunked() override { return chunked_; }
    // Takes the portion first and notifies second, before returning. The connection is thus called
    // back in the middle of its own read, when the position has already advanced but the portion
    // has not reached it yet. A connection that answered the call by reading or finishing again
    // would send bytes twice or out of order.
    std::shared_ptr<const Bytes> readDataOfLength(std::uint64_t length) override {
        auto data = HTTPDataResponse::readDataOfLength(length);
        // shared_from_this needs an owner that is a shared_ptr, which make_shared in
        // NudgingConnection provides.
        if (const auto connection = connection_.lock()) connection->responseHasAvailableData(shared_from_this());
        return data;
    }

private:
    static Bytes dataBytes() {
        const std::string data = TestServer::dataFile();
        return Bytes(data.begin(), data.end());
    }
    std::weak_ptr<HTTPConnection> connection_;
    bool chunked_;
};

// Offers the same bytes under two paths, one with a known length and one chunked, and leaves other
// paths to the base class. That is how "/index.html" can still follow as an ordinary request.
class NudgingConnection : public HTTPConnection {
public:
    HTTPResponsePtr httpResponseForMethod(const std::string& method, const std::string& path) override {
        if (path == "/nudging" || path == "/nudging-chunked")
            return std::make_shared<NudgingResponse>(weak_from_this(), path == "/nudging-chunked");
        return HTTPConnection::httpResponseForMethod(method, path);
    }
};

TEST(HTTPConnection, AResponseSayingItHasDataWhenNothingIsNewChangesNoAnswer) {
    TestServer server(Class<HTTPConnection>::of<NudgingConnection>());
    const std::string data = TestServer::dataFile();
    struct Case {
        const char* path;
        const char* range;
        int status;
        // Listed in the order of the bytes in the file, which can differ from the order in the
        // Range header. The number of parts also selects the expected form: none for the whole
        // file, one for a plain partial body, more for a multipart body.
        std::vector<std::pair<std::size_t, std::size_t>> parts;  // location, length; none: whole
    };
    const Case cases[] = {
        {"/nudging", nullptr, 200, {}},
        {"/nudging-chunked", nullptr, 200, {}},
        {"/nudging", "bytes=100-199", 206, {{100, 100}}},
        {"/nudging", "bytes=20-29, 0-9", 206, {{0, 10}, {20, 10}}},
        {"/nudging", "bytes=0-0,500-509,990-", 206, {{0, 1}, {500, 10}, {990, 10}}},
    };
    Client client(server.port());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + (c.range ? c.range : "whole"));
        ASSERT_TRUE(client.send(getMessage(c.path, c.range ? std::string("Range: ") + c.range + "\r\n" : "")));
        const auto reply = client.readReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        std::string expected;
        if (c.parts.empty()) expected = data;
        if (c.parts.size() == 1) expected = data.substr(c.parts[0].first, c.parts[0].second);
        if (c.parts.size() > 1) {
            // The server picks the boundary, so it is read back from the reply before the expected
            // body can be put together.
            const std::string type = reply->header("Content-Type").value_or("");
            const std::string boundary = type.substr(type.find('=') + 1);
            for (const auto& [location, length] : c.parts) {
                expected += "\r\n--" + boundary + "\r\nContent-Range: " +
                            HTTPByteRangeBody::contentRangeText({location, length}, data.size()) + "\r\n\r\n" +
                            data.substr(location, length);
            }
            expected += "\r\n--" + boundary + "--\r\n";
        }
        EXPECT_EQ(reply->body, expected);
        // Nothing more came after the answer: the next one follows it directly.
        ASSERT_TRUE(client.send(getMessage("/index.html")));
        // Surplus bytes from the nudged answer would stand in front of this reply and spoil its
        // parsing, so a clean second answer shows that the first one ended where it should.
        const auto next = client.readReply();
        ASSERT_TRUE(next) << "the answer to the next request does not follow";
        EXPECT_EQ(next->status, 200);
        EXPECT_EQ(next->body, "<h1>root</h1>");
    }
}

TEST(HTTPConnection, StreamsLargeFilesAndRangesWholeInPortions) {
    TestServer server;
    // Three mebibytes and 17 bytes, so the size is no round multiple of a power-of-two portion and
    // the last portion is a short one.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats after 253 bytes, a length that does not divide a power of two. A portion
    // of such a size that is lost, doubled or swapped therefore shifts the pattern and shows up in
    // the comparison.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char((i * 7919) % 253);
    writeFile(server.root() + "/big.bin", big);

    Client client(server.port());
    ASSERT_TRUE(client.send(getMessage("/big.bin")));
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->body == big);

    // Both ends are inclusive: 600099 - 100 + 1 = 600000 bytes.
    ASSERT_TRUE(client.send(getMessage("/big.bin", "Range: bytes=100-600099\r\n")));
    reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    EXPECT_TRUE(reply->body == big.substr(100, 600000));

    ASSERT_TRUE(client.send(getMessage("/big.bin", "Range: bytes=0-299999,1000000-1400000\r\n")));
    reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    // Searches for each part instead of comparing the whole body, since the exact multipart
    // framing has a test of its own. The second part has 1400000 - 1000000 + 1 = 400001 bytes.
    EXPECT_NE(reply->body.find(big.substr(0, 300000)), std::string::npos);
    EXPECT_NE(reply->body.find(big.substr(1000000, 400001)), std::string::npos);
}

TEST(HTTPConnection, KeepsTheConnectionOpenAsTheRequestAsks) {
    TestServer server;
    struct Case {
        const char* version;
        const char* connection;
        bool staysOpen;
    };
    // The defaults differ by version: 1.1 stays open unless told to close, and 1.0 closes unless
    // told to stay. The header's value is recognised in upper, lower and mixed case.
    const Case cases[] = {
        {"HTTP/1.1", nullptr, true},
        {"HTTP/1.1", "CLOSE", false},
        {"HTTP/1.1", "keep-alive", true},
        {"HTTP/1.0", nullptr, false},
        {"HTTP/1.0", "Keep-Alive", true},
    };
    for (const auto& c : cases) {
        Client client(server.port());
        std::string request = std::string("GET /index.html ") + c.version + "\r\nHost: test\r\n";
        if (c.connection) request += std::string("Connection: ") + c.connection + "\r\n";
        ASSERT_TRUE(client.send(request + "\r\n"));
        ASSERT_TRUE(client.readReply()) << c.version << " " << (c.connection ? c.connection : "");
        // An open connection is proved by a second answer on it, a closed one by its end without
        // further bytes.
        if (c.staysOpen) {
            ASSERT_TRUE(client.send(getMessage("/index.html")));
            EXPECT_TRUE(client.readReply()) << c.version << " " << (c.connection ? c.connection : "");
        } else {
            EXPECT_TRUE(client.closesWithoutAnswer()) << c.version << " " << (c.connection ? c.connection : "");
        }
    }
}

TEST(HTTPConnection, AnswersRequestsSentByteByByteAndPipelinedInOrder) {
    TestServer server;
    Client client(server.port());
    // The request arrives in the smallest possible pieces, so the end of a line and the empty line
    // that ends the header may each be split between reads.
    for (char byte : getMessage("/index.html")) ASSERT_TRUE(client.send(std::string(1, byte)));
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "<h1>root</h1>");

    // Four requests go out before a reply is read. The answers must come in the same order, and
    // the HEAD reply in second place must be read as one without a body, or its length would
    // swallow the replies behind it.
    ASSERT_TRUE(client.send(getMessage("/docs/") + "HEAD /data.bin HTTP/1.1\r\nHost: test\r\n\r\n" + getMessage("/missing") + getMessage("/data.bin", "Range: bytes=0-1\r\n")));
    reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "<p>docs</p>");
    reply = client.readReply(true);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header("Content-Length"), "1000");
    reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    EXPECT_EQ(reply->body, TestServer::dataFile().substr(0, 2));
}

TEST(HTTPConnection, ClosesWithoutAnAnswerOnOverlongLinesAndTooManyLines) {
    TestServer server;
    // The 16 bytes taken off are "GET /" (5) and " HTTP/1.1" with its line end (11), so length
    // measures the request line including its CRLF: 8190 gives 8174 letters. A length under 16
    // would wrap around, as the type is unsigned.
    const auto requestWithLineOf = [](std::size_t length) {
        // "GET /" + padding + " HTTP/1.1\r\nHost: test\r\n" is `length` bytes.
        return "GET /" + std::string(length - 16, 'a') + " HTTP/1.1\r\nHost: test\r\n\r\n";
    };
    // The host line counts as the first header line, which is why the loop starts at 1: for 99 it
    // adds 98 more.
    const auto requestWithLines = [](int headerLines) {
        std::string request = "GET /index.html HTTP/1.1\r\nHost: test\r\n";
        for (int i = 1; i < headerLines; ++i) request += "X-Line-" + std::to_string(i) + ": x\r\n";
        return request + "\r\n";
    };
    struct Case {
        std::string request;
        bool answered;
    };
    // The pairs sit on either side of each limit. A line of 8190 bytes is still answered and one
    // more byte is not; likewise 99 header lines pass and 100 do not. The status is left open,
    // since having an answer at all is the point.
    const Case cases[] = {
        {requestWithLineOf(8190), true},
        {requestWithLineOf(8191), false},
        {requestWithLines(99), true},
        {requestWithLines(100), false},
    };
    for (const auto& c : cases) {
        Client client(server.port());
        ASSERT_TRUE(client.send(c.request));
        if (c.answered) {
            EXPECT_TRUE(client.readReply()) << c.request.size();
        } else {
            EXPECT_TRUE(client.closesWithoutAnswer()) << c.request.size();
        }
    }
}

TEST(HTTPConnection, RefusesBodiesWhoseLengthIsInDoubt) {
    TestServer server(echoConnectionClass());
    struct Case {
        std::string request;
        int status;
    };
    // The 400 cases have a length that is no plain number, contradictory or absent, a transfer
    // coding other than chunked, both ways of framing at once, a body on a GET, or a header line
    // without a colon. The 405 cases are framed correctly but use a method the server does not
    // accept for that path.
    const Case cases[] = {
        {"POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: -1\r\n\r\nhello", 400},
        {"POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 5abc\r\n\r\nhello", 400},
        {"POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: +5\r\n\r\nhello", 400},
        {"POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", 400},
        {"POST /echo HTTP/1.1\r\nHost: test\r\n\r\nhello", 400},
        {"POST /echo HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: gzip\r\n\r\nhello", 400},
        {"POST /echo HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 400},
        {"GET /index.html HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"GET /index.html HTTP/1.1\r\nHost: test\r\nContent-Length: 5\r\n\r\nhello", 400},
        {"POST /missing HTTP/1.1\r\nHost: test\r\nContent-Length: 5\r\n\r\nhello", 405},
        {"DELETE /index.html HTTP/1.1\r\nHost: test\r\n\r\n", 405},
        {"PUT /index.html HTTP/1.1\r\nHost: test\r\nContent-Length: 5\r\n\r\nhello", 405},
        {"GET /index.html HTTP/1.1\r\nHost: test\r\nBad header line\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        Client client(server.port());
        // A request smuggled behind the body must never be answered.
        ASSERT_TRUE(client.send(c.request + getMessage("/data.bin")));
        const auto reply = client.readReply();
        ASSERT_TRUE(reply) << c.request;
        EXPECT_EQ(reply->status, c.status) << c.request;
        EXPECT_EQ(reply->header("Connection"), "close") << c.request;
        // After such a refusal the server cannot rely on where the next request begins, so it must
        // close. The request for "/data.bin" sent along with it has to go unanswered.
        EXPECT_TRUE(client.closesWithoutAnswer()) << c.request;
    }

    // Lengths that agree, and a body-less request that says so, are fine.
    Client client(server.port());
    // A repeated length is accepted when both values are equal. The client stays connected, and
    // the GET that follows shows that exactly five body bytes were consumed.
    ASSERT_TRUE(client.send("POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello"));
    EXPECT_EQ(client.readReply()->body, "hello");
    ASSERT_TRUE(client.send(getMessage("/index.html", "Content-Length: 0\r\n")));
    EXPECT_EQ(client.readReply()->status, 200);
}

TEST(HTTPConnection, ReassemblesChunkedBodiesAndRefusesBrokenChunks) {
    TestServer server(echoConnectionClass());
    Client client(server.port());
    // Chunk sizes are hexadecimal, so "a" announces the ten digits. The extension after the
    // semicolon is ignored, the trailer does not reach the body, and "Chunked" is matched without
    // regard to case.
    ASSERT_TRUE(client.send("POST /echo HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: Chunked\r\n\r\n"
                            "5\r\nhello\r\na;name=value\r\n0123456789\r\n0\r\nX-Trailer: dropped\r\n\r\n"));
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "hello0123456789");
    // An answer here shows that the trailer and the final empty line were consumed with the first
    // request and did not run into this one.
    ASSERT_TRUE(client.send(getMessage("/index.html")));
    EXPECT_EQ(client.readReply()->status, 200);

    struct Case {
        std::string body;
        bool answered400;
    };
    // In the first case the five bytes are not followed by a line end, and in the second the size
    // is not hexadecimal; both get a 400. In the third the size line is padded to more than 300
    // bytes, and like an overlong header line it ends the connection without an answer.
    const Case cases[] = {
        {"5\r\nhelloXX0\r\n\r\n", true},
        {"zz\r\nhello\r\n0\r\n\r\n", true},
        {"5" + std::string(300, ' ') + "\r\nhello\r\n0\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        Client broken(server.port());
        ASSERT_TRUE(broken.send("POST /echo HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n" + c.body));
        if (c.answered400) {
            const auto answer = broken.readReply();
            ASSERT_TRUE(answer) << c.body;
            EXPECT_EQ(answer->status, 400) << c.body;
        } else {
            EXPECT_TRUE(broken.closesWithoutAnswer()) << c.body;
        }
    }
}

TEST(HTTPConnection, CountsTrailerLinesTogetherWithHeaderLines) {
    TestServer server(echoConnectionClass());
    const auto request = [](int trailerFields) {
        // The request line and 89 header lines (the host's among them): 90 lines.
        std::string text = "POST /echo HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n";
        // With the request line, the host and the transfer coding, these 87 fields make up the 90
        // lines.
        for (int i = 0; i < 87; ++i) text += "X-Header-" + std::to_string(i) + ": x\r\n";
        text += "\r\n2\r\nok\r\n0\r\n";
        for (int i = 0; i < trailerFields; ++i) text += "X-Trailer-" + std::to_string(i) + ": x\r\n";
        return text + "\r\n";
    };
    Client within(server.port());
    // Nine trailer fields bring the total to 90 + 9 = 99 lines, which is accepted; the tenth, sent
    // by the second client, makes 100 and ends the connection. Counting trailers separately would
    // let both through.
    ASSERT_TRUE(within.send(request(9)));
    const auto reply = within.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "ok");

    Client beyond(server.port());
    ASSERT_TRUE(beyond.send(request(10)));
    EXPECT_TRUE(beyond.closesWithoutAnswer());
}

TEST(HTTPConnection, AnswersUnsupportedVersionsWith505AndKeepsTheConnection) {
    TestServer server;
    Client client(server.port());
    // The version is refused although the request is otherwise plain, and the header ends cleanly,
    // so the server knows where the next request begins and can keep the connection.
    ASSERT_TRUE(client.send("GET /index.html HTTP/1.2\r\n\r\n"));
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 505);
    ASSERT_TRUE(client.send(getMessage("/index.html")));
    reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
}

TEST(HTTPConnection, AnswersWebSocketUpgradesItOffersNoSocketForWith404) {
    TestServer server;
    struct Case {
        const char* headers;
        int status;
    };
    // An upgrade needs both headers. Their values are compared without regard to case, and
    // Connection is read as a list, so "keep-alive, UPGRADE" counts. The protocol name must match
    // in full: "websocket2" is a different protocol.
    const Case cases[] = {
        {"Upgrade: websocket\r\nConnection: Upgrade\r\n", 404},
        {"Upgrade: WebSocket\r\nConnection: keep-alive, UPGRADE\r\n", 404},
        // Not an upgrade to a WebSocket: the file is served.
        {"Upgrade: websocket\r\n", 200},
        {"Upgrade: h2c\r\nConnection: Upgrade\r\n", 200},
        {"Upgrade: websocket2\r\nConnection: Upgrade\r\n", 200},
    };
    for (const auto& c : cases) {
        Client client(server.port());
        ASSERT_TRUE(client.send(std::string("GET /index.html HTTP/1.1\r\nHost: test\r\n") + c.headers + "\r\n"));
        const auto reply = client.readReply();
        ASSERT_TRUE(reply) << c.headers;
        EXPECT_EQ(reply->status, c.status) << c.headers;
    }
}

TEST(HTTPConnection, NeverServesAFileFromOutsideTheDocumentRoot) {
    TestServer server;
    // Has to exist before the probes are sent, because the log lines they cause are checked at the
    // end.
    LogCapture log;
    writeFile(server.outside() + "/secret.txt", "secret");
    // With a root directory named "Web", this sibling's path begins with the same characters. A
    // check that compared plain text without the separator would take it for a place inside the
    // root.
    std::filesystem::create_directories(server.outside() + "/Web-sibling");
    writeFile(server.outside() + "/Web-sibling/secret.txt", "secret");
    // These links lie inside the root but lead out of it, one straight to a file and one through a
    // directory. Checking the requested path by its text is not enough to refuse them; the link's
    // target has to be resolved. The third link stays inside and must keep working.
    std::filesystem::create_symlink(server.outside() + "/secret.txt", server.root() + "/link.txt");
    std::filesystem::create_directory_symlink(server.outside(), server.root() + "/out");
    std::filesystem::create_symlink(server.root() + "/data.bin", server.root() + "/alias.bin");

    // The probes climb out with plain and percent-encoded dots and slashes, follow the links, cut
    // a name short with an encoded NUL, and use the absolute form of a target. "/data.bin%00.txt"
    // must not be served as "/data.bin", which is what a C string would make of it.
    const char* probes[] = {
        "/../secret.txt",         "/%2e%2e/secret.txt",    "/..%2fsecret.txt",        "/docs/../../secret.txt",
        "/%2e%2e%2fsecret.txt",   "/../Web-sibling/secret.txt", "/%2e%2e/Web-sibling/secret.txt",
        "/link.txt",              "/out/secret.txt",       "/data.bin%00.txt",        "/index.html%00",
        "/%2e%2e/Web/../secret.txt", "http://test/../secret.txt",
    };
    Client client(server.port());
    for (const char* probe : probes) {
        ASSERT_TRUE(client.send(getMessage(probe))) << probe;
        const auto reply = client.readReply();
        ASSERT_TRUE(reply) << probe;
        // The status is the one for a missing file, so a reply does not reveal whether something
        // exists outside the root.
        EXPECT_EQ(reply->status, 404) << probe;
        EXPECT_EQ(reply->body.find("secret"), std::string::npos) << probe;
    }
    EXPECT_TRUE(log.contains("Request for file outside document root"));
    EXPECT_TRUE(log.contains("NUL"));

    // A link that stays inside the root is served.
    ASSERT_TRUE(client.send(getMessage("/alias.bin")));
    EXPECT_EQ(client.readReply()->body, TestServer::dataFile());
}

TEST(HTTPConnection, EndsSlowRequestsAtTheirDeadlinesWithoutAnAnswer) {
    struct Case {
        const char* name;
        HTTPLimits limits;
        std::string bytes;
    };
    // Sets the four deadlines under test; the remaining limits keep their defaults.
    const auto limits = [](double line, double header, double bodyRead, double body) {
        HTTPLimits l;
        l.headerLineTimeout = line;
        l.headerTimeout = header;
        l.bodyReadTimeout = bodyRead;
        l.bodyTimeout = body;
        return l;
    };
    // In each case one deadline is 0.3 and the others are 60, so an early close can be put down to
    // that one. The two "hello" cases send the same bytes, five of the ten announced: the first is
    // ended by the limit on a single read, the second by the limit on the body as a whole. The
    // chunked case stops after two of five bytes.
    const Case cases[] = {
        {"idle connection", limits(0.3, 60, 60, 60), ""},
        {"unfinished header line", limits(0.3, 60, 60, 60), "GET /index.html HTTP/1.1\r\nHost: te"},
        {"header never completed", limits(60, 0.3, 60, 60), "GET /index.html HTTP/1.1\r\nHost: test\r\n"},
        {"body stalls", limits(60, 60, 0.3, 60), "POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 10\r\n\r\nhello"},
        {"body too slow", limits(60, 60, 60, 0.3), "POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 10\r\n\r\nhello"},
        {"chunked body too slow", limits(60, 60, 60, 0.3), "POST /echo HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhe"},
    };
    for (const auto& c : cases) {
        // The limits are handed over when the server is made, so each case needs a server of its
        // own.
        TestServer server(echoConnectionClass(), c.limits);
        Client client(server.port());
        if (!c.bytes.empty()) {
            ASSERT_TRUE(client.send(c.bytes));
        }
        EXPECT_TRUE(client.closesWithoutAnswer(10)) << c.name;
    }
}

TEST(HTTPConnection, RefusesBodiesOverTheConnectionClassLimit) {
    TestServer server(Class<HTTPConnection>::of<SmallBodiesConnection>());
    struct Case {
        std::string request;
        int status;
    };
    // The limit lies at ten bytes, and a body of exactly that size passes. In the chunked case
    // neither chunk is too large alone: a is ten and the next adds one, so the sum of 11 is what
    // gets refused.
    const Case cases[] = {
        {"POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 10\r\n\r\n0123456789", 200},
        {"POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 11\r\n\r\n0123456789X", 413},
        {"POST /echo HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n0\r\n\r\n", 200},
        {"POST /echo HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n1\r\nX\r\n0\r\n\r\n", 413},
    };
    for (const auto& c : cases) {
        Client client(server.port());
        ASSERT_TRUE(client.send(c.request));
        const auto reply = client.readReply();
        ASSERT_TRUE(reply) << c.request;
        EXPECT_EQ(reply->status, c.status) << c.request;
    }
}

// A chunk declared past the limit is refused on its size line: a client that sends only a few
// of the bytes it declared gets its answer and the connection's end, not a wait for the rest.
TEST(HTTPConnection, AChunkDeclaredPastTheLimitIsAnsweredAndClosedAtOnce) {
    TestServer server(Class<HTTPConnection>::of<SmallBodiesConnection>());
    // Connected before the cases begin and kept throughout, so a server that blocks on one
    // client's unfinished chunk would be noticed here.
    Client bystander(server.port());
    const std::string header = "POST /echo HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string body;
        int status;
        bool closes;
    };
    // With a limit of ten, b (11) is refused at once, and so is 5 after 6, since just four bytes
    // are left. The largest 64-bit size is there because adding to it wraps around to a small
    // number, so the size must be compared with the room left rather than summed first. A size
    // that does not fit 64 bits is malformed, hence 400 instead of 413.
    const Case cases[] = {
        {"largest 64-bit size, three bytes behind it", "ffffffffffffffff\r\nabc", 413, true},
        {"limit + 1, three bytes behind it", "b\r\nabc", 413, true},
        {"second chunk past what is left", "6\r\n012345\r\n5\r\nab", 413, true},
        {"size past 64 bits in hex digits", "10000000000000000\r\nabc", 400, true},
        {"chunks up to the limit", "6\r\n012345\r\n4\r\n6789\r\n0\r\n\r\n", 200, false},
    };
    for (const auto& c : cases) {
        Client client(server.port());
        ASSERT_TRUE(client.send(header + c.body)) << c.name;
        // Another client is served all along.
        ASSERT_TRUE(bystander.send(getMessage("/index.html"))) << c.name;
        const auto served = bystander.readReply();
        ASSERT_TRUE(served) << c.name;
        EXPECT_EQ(served->status, 200) << c.name;

        const auto reply = client.readReply();
        EXPECT_TRUE(reply) << c.name;
        // A missing reply is recorded by the EXPECT above and the loop moves on, so the remaining
        // cases still run.
        if (!reply) continue;
        EXPECT_EQ(reply->status, c.status) << c.name;
        if (c.closes) {
            EXPECT_EQ(reply->header("Connection"), "close") << c.name;
            EXPECT_TRUE(client.closesWithoutAnswer()) << c.name;
        } else {
            // The chunks of six and four add up to exactly the limit. The body is echoed whole and
            // the connection stays open for another request.
            EXPECT_EQ(reply->body, "0123456789") << c.name;
            ASSERT_TRUE(client.send(getMessage("/index.html"))) << c.name;
            EXPECT_TRUE(client.readReply()) << c.name;
        }
    }
}

TEST(HTTPConnection, AnswersRedirectsAndTemplatedPages) {
    TestServer server(echoConnectionClass());
    // The last key straddles the first read, which takes 262,144 bytes.
    const std::string text = "Hello %%name%%, %%count%% builds; %%missing%% stays.\n";
    // Pads the text so that the last "%%name%%" begins at offset 262140. The first read then ends
    // four bytes later, after "%%na", and the key can be replaced only if the unfinished piece is
    // held back until the next read.
    const std::string dots(262140 - text.size(), '.');
    writeFile(server.root() + "/page.txt", text + dots + "%%name%% end");
    // A key without a value stays in the page as written, delimiters included.
    const std::string expected = "Hello Ada, 42 builds; %%missing%% stays.\n" + dots + "Ada end";

    Client client(server.port());
    ASSERT_TRUE(client.send(getMessage("/old")));
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    EXPECT_EQ(reply->header("Location"), "/index.html");
    EXPECT_EQ(reply->header("Content-Length"), "0");

    ASSERT_TRUE(client.send(getMessage("/page")));
    reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header("Transfer-Encoding"), "chunked");
    // The readable beginning is compared first, so that a failure prints a short text. The full
    // comparison below reports just the two sizes.
    EXPECT_EQ(reply->body.substr(0, 80), expected.substr(0, 80));
    EXPECT_TRUE(reply->body == expected) << reply->body.size() << " bytes, expected " << expected.size();
}

TEST(HTTPConnection, PastTheCapTheLongestIdleMakesRoomAndWithNoneIdleANewcomerGets503) {
    HTTPLimits limits;
    limits.maximumConnections = 3;
    TestServer server(Class<HTTPConnection>::of<HTTPConnection>(), limits);
    // A client holds its reply a moment before the server hears the write finished and waits
    // for the next request: let the connection queue catch up before a newcomer arrives.
    const auto caughtUp = [queue = server.server()->config()->queue()] {
        for (int i = 0; i < 3; ++i) queue->sync([] {});
    };
    // Held by pointer so that a client can be removed from the front while the others keep their
    // connections.
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<Client>(server.port()));
        ASSERT_TRUE(clients.back()->send(getMessage("/index.html")));
        ASSERT_TRUE(clients.back()->readReply());
    }
    // All three wait for their next request: the first to have waited makes room.
    caughtUp();
    // The fourth connection exceeds the cap of three. The server closes the one that has been idle
    // longest, here the first client, and serves the newcomer.
    clients.push_back(std::make_unique<Client>(server.port()));
    ASSERT_TRUE(clients.back()->send(getMessage("/index.html")));
    auto reply = clients.back()->readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(clients.front()->closesWithoutAnswer());
    // The vector now holds the three open connections again, at the indexes 0 to 2 used below.
    clients.erase(clients.begin());

    // Each holds half a request (it came with the last answer's request): none is idle.
    for (auto& client : clients) {
        // The complete request and the first line of the next one go out together. By the time the
        // answer has been read, the server already holds the unfinished request, so there is no
        // moment at which the connection counts as idle.
        ASSERT_TRUE(client->send(getMessage("/index.html") + "GET /index.html HTTP/1.1\r\n"));
        ASSERT_TRUE(client->readReply());
    }
    caughtUp();
    Client refused(server.port());
    // The newcomer has sent nothing: the 503 comes on connecting, not in answer to a request.
    reply = refused.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 503);
    EXPECT_TRUE(refused.closesWithoutAnswer());

    // One finishes its request and waits again: it is the one to go.
    ASSERT_TRUE(clients[1]->send("Host: test\r\n\r\n"));
    ASSERT_TRUE(clients[1]->readReply());
    caughtUp();
    Client accepted(server.port());
    ASSERT_TRUE(accepted.send(getMessage("/index.html")));
    reply = accepted.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(clients[1]->closesWithoutAnswer());
    // The two connections that were busy all along can still complete their half requests, so
    // making room cost neither of them its place.
    for (int i : {0, 2}) {
        ASSERT_TRUE(clients[i]->send("Host: test\r\n\r\n"));
        EXPECT_TRUE(clients[i]->readReply()) << i;
    }
}

}  // namespace
