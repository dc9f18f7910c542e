// WebSockets of the server: the handshakes, the frame reader on its own, and a connection
// whose "/echo" WebSocket answers every text message with itself, driven by the "ws" client
// of Node.js and by a raw socket that can send what no proper client would.

#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/http/ServerTesting.h"
#include "webserver/http/WebSocket.h"
#include "webserver/http/WebSocketFrameReader.h"

namespace {

constexpr std::size_t kTestMaximumMessage = 100000;

class EchoWebSocket : public WebSocket {
protected:
    // Text alone is echoed. Binary messages stay with the base class, and the tests expect those
    // to be refused with close code 1003.
    void didReceiveMessage(const std::string& message) override { sendMessage(message); }
};

// An echo that takes text frames with the first reserved bit set (as an extension it spoke
// would) and no pings, and notes every frame start it was asked about.
class PickyWebSocket : public EchoWebSocket {
public:
    static inline std::mutex mutex;  // guards asked: the test reads what the WebSocket's queue wrote
    // Static because the connection creates the WebSocket and the test never holds it. It outlives
    // each connection, so a test clears it before use.
    static inline std::vector<std::uint8_t> asked;

protected:
    // The argument is the first byte of a frame: the final bit 0x80, the reserved bits 0x70 and
    // the opcode in the low four bits.
    bool isValidWebSocketFrame(std::uint8_t frame) override {
        {
            // Held for the note alone, so the base class's check runs without the lock.
            std::lock_guard lock(mutex);
            asked.push_back(frame);
        }
        // The mask drops the final and reserved bits, so a ping is recognised by its opcode: 0x89
        // & 0x0F is 0x9.
        if ((frame & 0x0F) == 0x9) return false;
        // Hides the first reserved bit from the base class, which would refuse it: 0xC1 becomes
        // 0x81, an ordinary final text frame. The other reserved bits are still checked.
        return WebSocket::isValidWebSocketFrame(static_cast<std::uint8_t>(frame & ~0x40));
    }
};

class WebSocketConnection : public HTTPConnection {
public:
    // "/private" has a WebSocket in webSocketForURI too, so a 401 there comes from the missing
    // credentials and not from an unknown path.
    bool isPasswordProtected(const std::string& path) override { return path == "/private"; }
    // A null result means that the path takes no WebSocket; the tests expect a 404 for such an
    // upgrade.
    WebSocketPtr webSocketForURI(const std::string& path) override {
        WebSocketPtr webSocket;
        if (path == "/echo" || path == "/private") webSocket = WebSocket::initWithRequest<EchoWebSocket>(*request(), asyncSocket());
        if (path == "/picky") webSocket = WebSocket::initWithRequest<PickyWebSocket>(*request(), asyncSocket());
        if (webSocket) webSocket->setMaximumMessageLength(kTestMaximumMessage);
        return webSocket;
    }
};

Class<HTTPConnection> webSocketConnectionClass() { return Class<HTTPConnection>::of<WebSocketConnection>(); }

// The extra text must be whole header lines, each with its own line end, because the blank line
// that closes the header follows it directly. The key is constant, so the accept value in the
// answer is known in advance.
std::string upgradeRequest(const std::string& path, const std::string& extra = "") {
    return "GET " + path +
           " HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n"
           "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" +
           extra + "\r\n";
}

Bytes ownedBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A frame as a client sends it (masked unless told otherwise).
std::string clientFrame(std::uint8_t opcode, std::string_view payload, bool fin = true, bool masked = true) {
    std::string out;
    // Final bit and opcode share the first byte: a whole text message starts with 0x81, its first
    // fragment with 0x01, a last continuation with 0x80.
    out += static_cast<char>((fin ? 0x80 : 0) | opcode);
    const std::size_t length = payload.size();
    const char maskBit = masked ? char(0x80) : 0;
    // The shortest form that fits is chosen: up to 125 the length sits in the second byte itself,
    // while 126 and 127 there announce two or eight further bytes.
    if (length <= 125) {
        out += static_cast<char>(maskBit | static_cast<char>(length));
    } else if (length <= 0xFFFF) {
        out += static_cast<char>(maskBit | 126);
        // High byte first, each cast keeping the low eight bits: 300 is written as 0x01 0x2C.
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(length);
    } else {
        out += static_cast<char>(maskBit | 127);
        // Eight bytes from the highest down, so 65536 becomes 0 0 0 0 0 1 0 0. The length is
        // widened first because a shift by 56 needs a 64-bit value.
        for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>(std::uint64_t(length) >> shift);
    }
    // A constant key keeps the frames the same in every run. Bytes above 0x7F need the cast, since
    // narrowing them inside braces may not compile where char is signed.
    const char key[4] = {0x37, static_cast<char>(0xfa), 0x21, 0x3d};
    if (masked) out.append(key, 4);
    // Masking is an XOR with the four key bytes in turn, so the reader undoes it with the same
    // step: 'h' (0x68) goes out as 0x5F under 0x37.
    for (std::size_t i = 0; i < length; ++i) out += masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
    return out;
}

// A raw connection that reads the server's bytes exactly.
class Wire {
public:
    explicit Wire(std::uint16_t port) : client_(port) {}
    bool send(const std::string& bytes) { return client_.send(bytes); }

    // Returns the text up to and including the end mark. What arrived behind it stays in buffer_,
    // so a frame that came together with the handshake header is there for the next read.
    std::optional<std::string> readUntil(std::string_view end) {
        while (true) {
            const auto at = buffer_.find(end);
            if (at != std::string::npos) return take(at + end.size());
            if (!fill()) return std::nullopt;
        }
    }
    // Exactly count bytes or nothing. When the stream ends early, the bytes that did arrive stay
    // in buffer_.
    std::optional<std::string> read(std::size_t count) {
        while (buffer_.size() < count) {
            if (!fill()) return std::nullopt;
        }
        return take(count);
    }
    struct Frame {
        // No real frame has this value, since an opcode is four bits wide.
        int opcode = -1;
        std::string payload;
    };
    // The next frame from the server, or opcode -1 when the stream ends first.
    Frame readFrame() {
        Frame frame;
        const auto head = read(2);
        if (!head) return frame;
        // Without a mask no key stands between length and payload, which the reads below rely on.
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ((*head)[1] & 0x80, 0) << "server frames are not masked";
        std::uint64_t length = (*head)[1] & 0x7F;
        if (length >= 126) {
            // 126 and 127 are markers here and not lengths; the real length follows in two or
            // eight bytes.
            const auto extended = read(length == 126 ? 2 : 8);
            if (!extended) return frame;
            length = 0;
            // High byte first: 0x01 0x2C gives 1 << 8 | 0x2C, which is 300. The cast stops a byte
            // above 0x7F from being sign-extended over the bits already gathered.
            for (char c : *extended) length = length << 8 | static_cast<unsigned char>(c);
        }
        const auto payload = read(length);
        if (!payload) return frame;
        // Set only once the whole payload is in, so a frame cut off in the middle still reports
        // -1.
        frame.opcode = (*head)[0] & 0x0F;
        frame.payload = *payload;
        return frame;
    }
    // The close code of the next frame, which must be a close frame.
    int readCloseCode() {
        const Frame frame = readFrame();
        // Any other frame, a close frame without a code, or the end of the stream gives -1, which
        // matches none of the expected codes.
        if (frame.opcode != 8 || frame.payload.size() < 2) return -1;
        // The code is the first two payload bytes, high byte first: 0x0F 0xA0 is 15 * 256 + 160 =
        // 4000. A reason text after them is ignored.
        return static_cast<unsigned char>(frame.payload[0]) << 8 | static_cast<unsigned char>(frame.payload[1]);
    }
    // Asks the Client, which knows nothing of the bytes held in buffer_ here. Call it after the
    // expected frames have been read.
    bool closes() { return client_.closesWithoutAnswer(); }

private:
    // The callers make sure that count bytes are there, so the result has the full length.
    std::string take(std::size_t count) {
        std::string out = buffer_.substr(0, count);
        buffer_.erase(0, count);
        return out;
    }
    // Adds whatever one receive yields, at least one byte. Time-out, error and a closed connection
    // all give false, and the readers above turn that into an empty result.
    bool fill() {
        pollfd p{client_.fd(), POLLIN, 0};
        // The wait comes before the receive, which would otherwise block without limit when the
        // server stays silent. The ten seconds start anew with each call.
        if (::poll(&p, 1, int(scaledSeconds(10) * 1000)) <= 0) return false;
        char chunk[65536];
        const ssize_t n = ::recv(client_.fd(), chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    Client client_;
    // Bytes received and not yet taken. Reads bypass the Client's readReply, which expects HTTP
    // replies and keeps a buffer of its own.
    std::string buffer_;
};

// Opens "/echo" with the standard handshake; the response header in *response.
void openEcho(Wire& wire, std::string* response = nullptr, const std::string& early = "") {
    // The early bytes leave in the same send as the request, so the server can receive them before
    // it has switched to WebSocket frames. A failed ASSERT leaves only this function; the calling
    // test goes on.
    ASSERT_TRUE(wire.send(upgradeRequest("/echo") + early));
    const auto header = wire.readUntil("\r\n\r\n");
    ASSERT_TRUE(header);
    // rfind with position 0 matches only at the very start, so this checks the prefix.
    ASSERT_EQ(header->rfind("HTTP/1.1 101 ", 0), 0u) << *header;
    if (response) *response = *header;
}

TEST(WebSocket, RecognisesUpgradesAndComputesTheHandshakeAnswers) {
    const auto request = [](std::vector<std::pair<std::string, std::string>> headers) {
        auto message = HTTPMessage::request("GET", "/", "HTTP/1.1");
        for (const auto& [name, value] : headers) message.setHeaderField(name, value);
        return message;
    };
    // Connection is a list, and "Upgrade" may be one entry among others. The case below varies the
    // letter case, and the last two show that both headers are needed and that "websockets" does
    // not pass for "websocket".
    EXPECT_TRUE(WebSocket::isWebSocketRequest(request({{"Upgrade", "websocket"}, {"Connection", "keep-alive, Upgrade"}})));
    EXPECT_TRUE(WebSocket::isWebSocketRequest(request({{"Upgrade", "WebSocket"}, {"Connection", "upgrade"}})));
    EXPECT_FALSE(WebSocket::isWebSocketRequest(request({{"Upgrade", "websocket"}})));
    EXPECT_FALSE(WebSocket::isWebSocketRequest(request({{"Upgrade", "websockets"}, {"Connection", "Upgrade"}})));

    EXPECT_EQ(WebSocket::acceptValueForKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");

    // The number of a draft key is its digits joined together, divided by its count of spaces. The
    // third key holds the digits 4146546015 and five spaces, hence 829309203. Without a space
    // there is no divisor, and the answer is 0.
    const std::pair<const char*, std::uint32_t> keys[] = {
        {"1 2 3", 61},  // 123 / 2
        {"123", 0},     // no spaces
        {"4 @1  46546xW%0l 1 5", 829309203},
        {"12998 5 Y3 1  .P00", 259970620},
        {" 99999999999999999999999 ", 0},  // too long to be a number
    };
    for (const auto& [key, number] : keys) EXPECT_EQ(WebSocket::processKey(key), number) << key;
    // The draft's third key is eight raw bytes, and the answer built from the three keys is
    // sixteen raw bytes. These happen to be printable, so they can be compared as text.
    const Bytes key3 = ownedBytes("^n:ds[4U");
    const Bytes answer = WebSocket::draft76Answer("4 @1  46546xW%0l 1 5", "12998 5 Y3 1  .P00", key3);
    EXPECT_EQ(std::string(answer.begin(), answer.end()), "8jKS'y:G*Co,Wxa-");
}

TEST(WebSocket, WritesEveryLengthFormInFull) {
    // The lengths lie on both sides of each change of form: 125 and 126, 65535 and 65536. The last
    // one needs more than 32 bits, so a length cut to 32 bits would show up as 5.
    const struct {
        std::uint64_t length;
        std::vector<std::uint8_t> header;
    } cases[] = {
        {0, {0x81, 0}},
        {125, {0x81, 125}},
        {126, {0x81, 126, 0, 126}},
        {65535, {0x81, 126, 0xFF, 0xFF}},
        {65536, {0x81, 127, 0, 0, 0, 0, 0, 1, 0, 0}},
        {(std::uint64_t(1) << 32) + 5, {0x81, 127, 0, 0, 0, 1, 0, 0, 0, 5}},
    };
    // Only the header is built, so a length above 4 GiB costs no memory here.
    for (const auto& c : cases) EXPECT_EQ(WebSocket::frameHeader(0x1, c.length), c.header) << c.length;
}

// Writes the events as one line, such as "ping:p|text:hello!|" or "close 1000:bye|", so that a
// failed comparison shows the whole sequence.
std::string describe(const std::vector<WebSocketFrameReader::Event>& events) {
    std::string out;
    for (const auto& e : events) {
        using Kind = WebSocketFrameReader::Event::Kind;
        // Indexed by the value of Kind, so the order must match its enumerators. A new kind needs
        // its name here.
        static const char* names[] = {"text", "binary", "ping", "pong", "close", "fail"};
        out += names[static_cast<int>(e.kind)];
        if (e.kind == Kind::Close || e.kind == Kind::Fail) out += " " + std::to_string(e.closeCode);
        // An empty payload leaves out the colon too: an empty text message reads "text|".
        if (!e.payload.empty()) out += ":" + std::string(e.payload.begin(), e.payload.end());
        out += "|";
    }
    return out;
}

// Feeds the stream to one new reader in pieces and joins the events. The piece length must be
// above zero, or the loop would never advance.
std::vector<WebSocketFrameReader::Event> readAll(const std::string& stream, std::size_t pieceLength,
                                                 WebSocketFrameReader::Framing framing =
                                                     WebSocketFrameReader::Framing::Standard) {
    // Messages of more than 1,000 bytes must fail in this reader; the oversized cases below are
    // built around that limit.
    WebSocketFrameReader reader(framing, 1000);
    std::vector<WebSocketFrameReader::Event> events;
    for (std::size_t i = 0; i < stream.size(); i += pieceLength) {
        // The minimum shortens the last piece to what is left: ten bytes in pieces of four are
        // read as 4, 4 and 2.
        auto more = reader.append(std::span(reinterpret_cast<const std::uint8_t*>(stream.data()) + i,
                                            std::min(pieceLength, stream.size() - i)));
        for (auto& e : more) events.push_back(std::move(e));
    }
    return events;
}

TEST(WebSocketFrameReader, ReadsFramesAndFailsOnWhatAClientMustNotSend) {
    // One byte past the limit that readAll sets.
    const std::string big(1001, 'x');
    // A ping between fragments is reported before the message it interrupts, and nothing is
    // reported after a close or a failure. A close frame without payload reads as 1005, a code
    // that must not itself be sent. The two announced lengths above 4 GiB must fail on the header
    // alone, as no payload follows them.
    const struct {
        std::string stream;
        std::string events;
    } cases[] = {
        {clientFrame(1, "hello"), "text:hello|"},
        {clientFrame(1, "hel", false) + clientFrame(9, "p") + clientFrame(0, "lo", false) + clientFrame(0, "!"),
         "ping:p|text:hello!|"},
        {clientFrame(2, "\x01\x02"), "binary:\x01\x02|"},
        {clientFrame(1, "") + clientFrame(10, ""), "text|pong|"},
        {clientFrame(8, std::string("\x03\xe8", 2) + "bye") + clientFrame(1, "after"), "close 1000:bye|"},
        {clientFrame(8, ""), "close 1005|"},
        {clientFrame(1, "hi", true, false), "fail 1002|"},                  // unmasked
        {clientFrame(1, "\xc3\x28"), "fail 1007|"},                         // invalid UTF-8
        {clientFrame(1, "\xc3", false) + clientFrame(0, "\xbc"), "text:\xc3\xbc|"},  // split character
        {clientFrame(1, big), "fail 1009|"},
        {clientFrame(1, std::string(600, 'a'), false) + clientFrame(0, std::string(600, 'a')), "fail 1009|"},
        {clientFrame(0, "x"), "fail 1002|"},                                // continuation of nothing
        {clientFrame(1, "a", false) + clientFrame(1, "b"), "fail 1002|"},  // new message inside one
        {clientFrame(9, "p", false), "fail 1002|"},                         // fragmented control frame
        {clientFrame(9, std::string(126, 'p')), "fail 1002|"},              // long control frame
        {clientFrame(3, "x"), "fail 1002|"},                                // reserved opcode
        {std::string("\xc1\x80") + "abcd", "fail 1002|"},                   // reserved bit
        {clientFrame(8, "\x03"), "fail 1002|"},                             // one-byte close payload
        {clientFrame(8, std::string("\x03\xed", 2)), "fail 1002|"},         // 1005 may not be sent
        {std::string("\x81\xff\x80\x00\x00\x00\x00\x00\x00\x00", 10), "fail 1002|"},  // 2^63
        {std::string("\x81\xff\x00\x00\x00\x01\x00\x00\x00\x00", 10), "fail 1009|"},  // 4 GiB announced
    };
    for (const auto& c : cases) {
        // A piece longer than the stream delivers it in one call; the extra one keeps the step
        // above zero even for an empty stream.
        EXPECT_EQ(describe(readAll(c.stream, c.stream.size() + 1)), c.events) << c.events;
        // Single bytes split headers, mask keys and UTF-8 characters at each possible place, and
        // the events must not change.
        EXPECT_EQ(describe(readAll(c.stream, 1)), c.events) << "byte by byte: " << c.events;
    }
}

TEST(WebSocketFrameReader, AsksItsCheckOncePerFrameHoweverTheBytesArrive) {
    std::vector<std::uint8_t> asked;
    WebSocketFrameReader reader(WebSocketFrameReader::Framing::Standard, 1000, [&](std::uint8_t frame) {
        asked.push_back(frame);
        // Refusing the opcode makes the reader fail with 1002, as it does for a frame that breaks
        // the protocol.
        return (frame & 0x0F) != 0x2;  // no binary frames
    });
    const std::string stream = clientFrame(1, "ab") + clientFrame(2, "x");
    std::vector<WebSocketFrameReader::Event> events;
    // The first frame has eight bytes: two of header, four of mask key and two of payload. A
    // reader that asked again with each arriving byte would note 0x81 several times.
    for (char c : stream) {
        const std::uint8_t byte = static_cast<std::uint8_t>(c);
        for (auto& e : reader.append(std::span(&byte, 1))) events.push_back(std::move(e));
    }
    EXPECT_EQ(describe(events), "text:ab|fail 1002|");
    EXPECT_EQ(asked, (std::vector<std::uint8_t>{0x81, 0x82}));
}

TEST(WebSocketFrameReader, DraftFramingIsBounded) {
    using Framing = WebSocketFrameReader::Framing;
    // Draft text stands between a 0x00 and a 0xFF byte, and 0xFF 0x00 is the close. The lengths
    // are given because a string built from the literal alone would stop at the first zero byte.
    // Text without its end mark must fail at the limit instead of growing further.
    const struct {
        std::string stream;
        std::string events;
    } cases[] = {
        {std::string("\x00hi\xff\x00\xff", 6), "text:hi|text|"},
        {std::string("\x00\xc3\x28\xff", 4), "fail 1007|"},
        {std::string("\xff\x00", 2), "close 1005|"},
        {std::string(1, '\0') + std::string(1001, 'a'), "fail 1009|"},  // no end marker in sight
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(readAll(c.stream, c.stream.size() + 1, Framing::Draft)), c.events) << c.events;
        EXPECT_EQ(describe(readAll(c.stream, 1, Framing::Draft)), c.events) << "byte by byte: " << c.events;
    }
}

TEST(WebSocket, NodeClientExchangesMessagesOfEveryLengthForm) {
    const char* prefix = "/usr/share/nodejs";  // where the Debian package puts "ws"
    TestServer server(webSocketConnectionClass());
    // Without the variable the script is looked up from the current directory.
    const char* source = std::getenv("STELVANE_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/tests/fixtures/websocket/client.js";
    int status = -1;
    // The time-out ends a client that hangs, and its error output joins the compared text, so a
    // failure shows its cause.
    const std::string output = runCommand(std::string("NODE_PATH=") + prefix + " timeout " + std::to_string(scaledWholeSeconds(60)) + " node " + script +
                                              " ws://127.0.0.1:" + std::to_string(server.port()) + "/echo 2>&1",
                                          &status);
    // The echoed lengths cover the three forms: 125 fits in the header byte, 126 and 65535 take
    // two more bytes, 70000 takes eight.
    EXPECT_EQ(output,
              "open\necho 0 true\necho 125 true\necho 126 true\necho 65535 true\necho 70000 true\n"
              "pong are you there\nclosed 1000\nbinary closed 1003\n");
    EXPECT_EQ(status, 0);
    // The server drops a closed WebSocket at a time of its own, after the client has seen the
    // close, so the test waits for the count.
    EXPECT_TRUE(runUntil([&] { return server.server()->numberOfWebSocketConnections() == 0; }));
}

TEST(WebSocket, RawClientSeesTheHandshakeAndTheCloseCodes) {
    TestServer server(webSocketConnectionClass());
    {
        Wire wire(server.port());
        std::string response;
        // A frame sent right behind the request reaches the WebSocket too.
        openEcho(wire, &response, clientFrame(1, "early"));
        EXPECT_NE(response.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos) << response;
        EXPECT_NE(response.find("Upgrade: WebSocket\r\n"), std::string::npos) << response;
        const auto echo = wire.readFrame();
        EXPECT_EQ(echo.opcode, 1);
        EXPECT_EQ(echo.payload, "early");
        // The upgrade moves the connection from one count to the other: one WebSocket, no HTTP
        // connection left.
        EXPECT_TRUE(runUntil([&] { return server.server()->numberOfWebSocketConnections() == 1; }));
        EXPECT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == 0; }));
        ASSERT_TRUE(wire.send(clientFrame(9, "ping!")));
        const auto pong = wire.readFrame();
        EXPECT_EQ(pong.opcode, 10);
        EXPECT_EQ(pong.payload, "ping!");
        // 0x0FA0 is 4000, a code from the range left to applications. The server must answer with
        // the same code and then close.
        ASSERT_TRUE(wire.send(clientFrame(8, std::string("\x0f\xa0", 2))));  // 4000
        EXPECT_EQ(wire.readCloseCode(), 4000);
        EXPECT_TRUE(wire.closes());
    }
    // Each fault ends its connection, so the loop opens a new one per case. The third message is
    // one byte over kTestMaximumMessage.
    const struct {
        std::string frame;
        int code;
    } faults[] = {
        {clientFrame(1, "plain", true, false), 1002},
        {clientFrame(1, "\xff\xfe"), 1007},
        {clientFrame(1, std::string(kTestMaximumMessage + 1, 'a')), 1009},
        {clientFrame(2, "bin"), 1003},
    };
    for (const auto& fault : faults) {
        Wire wire(server.port());
        openEcho(wire);
        ASSERT_TRUE(wire.send(fault.frame));
        EXPECT_EQ(wire.readCloseCode(), fault.code);
        EXPECT_TRUE(wire.closes());
    }
    EXPECT_TRUE(runUntil([&] { return server.server()->numberOfWebSocketConnections() == 0; }));
}

TEST(WebSocket, ASubclassDecidesWhichFramesMayBeRead) {
    TestServer server(webSocketConnectionClass());
    {
        // Entries from an earlier run in the same process would spoil the exact comparison at the
        // end.
        std::lock_guard lock(PickyWebSocket::mutex);
        PickyWebSocket::asked.clear();
    }
    Wire wire(server.port());
    ASSERT_TRUE(wire.send(upgradeRequest("/picky")));
    ASSERT_TRUE(wire.readUntil("\r\n\r\n"));
    // A text frame with the first reserved bit: taken and echoed, where the default refuses it.
    std::string extended = clientFrame(1, "squeezed");
    // 0x81 with the bit 0x40 added. The mask key covers the payload alone, so the rest of the
    // frame stays valid.
    extended[0] = static_cast<char>(0xC1);
    ASSERT_TRUE(wire.send(extended));
    const auto echo = wire.readFrame();
    EXPECT_EQ(echo.opcode, 1);
    EXPECT_EQ(echo.payload, "squeezed");
    // A ping, refused: the WebSocket closes instead of answering with a pong.
    ASSERT_TRUE(wire.send(clientFrame(9, "there?")));
    EXPECT_EQ(wire.readCloseCode(), 1002);
    EXPECT_TRUE(wire.closes());
    std::lock_guard lock(PickyWebSocket::mutex);
    // One entry per frame in the order sent: the extended text frame, then the ping, 0x80 | 0x9.
    EXPECT_EQ(PickyWebSocket::asked, (std::vector<std::uint8_t>{0xC1, 0x89}));
}

TEST(WebSocket, UpgradesNeedAPathThatTakesThemAndItsCredentials) {
    TestServer server(webSocketConnectionClass());
    // A refused upgrade is answered as ordinary HTTP, so the plain client reads it. Both requests
    // use one connection, which must survive the 404.
    Client client(server.port());
    ASSERT_TRUE(client.send(upgradeRequest("/other")));
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    ASSERT_TRUE(client.send(upgradeRequest("/private")));
    reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 401);
    EXPECT_TRUE(reply->header("WWW-Authenticate"));
    // Neither refusal may leave a WebSocket behind.
    EXPECT_EQ(server.server()->numberOfWebSocketConnections(), 0u);
}

TEST(WebSocket, DraftClientGetsTheChallengeAnswerAndDraftFrames) {
    TestServer server(webSocketConnectionClass());
    Wire wire(server.port());
    // The two numbered keys and the lack of a version header mark the draft handshake. The eight
    // bytes after the blank line are the third key; no Content-Length announces them.
    ASSERT_TRUE(wire.send("GET /echo HTTP/1.1\r\nHost: example.com\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key2: 12998 5 Y3 1  .P00\r\nUpgrade: WebSocket\r\n"
                          "Sec-WebSocket-Key1: 4 @1  46546xW%0l 1 5\r\nOrigin: http://example.com\r\n\r\n"
                          "^n:ds[4U"));
    const auto header = wire.readUntil("\r\n\r\n");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->rfind("HTTP/1.1 101 Web Socket Protocol Handshake\r\n", 0), 0u) << *header;
    // The origin is sent back as it came, and the location is put together from the Host header
    // and the path.
    EXPECT_NE(header->find("Sec-WebSocket-Origin: http://example.com\r\n"), std::string::npos) << *header;
    EXPECT_NE(header->find("Sec-WebSocket-Location: ws://example.com/echo\r\n"), std::string::npos) << *header;
    // The challenge answer follows the header as sixteen bare bytes. They must be read before the
    // first frame, which would otherwise be taken from the wrong place.
    EXPECT_EQ(wire.read(16), "8jKS'y:G*Co,Wxa-");
    ASSERT_TRUE(wire.send(std::string("\x00hello\xff", 7)));
    EXPECT_EQ(wire.read(7), std::string("\x00hello\xff", 7));
}

}  // namespace
