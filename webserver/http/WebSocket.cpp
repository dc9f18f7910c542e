/*
 * Runs the server side of a WebSocket on top of a socket taken from an HTTP connection. start
 * answers the handshake, at once or, for draft 76, after eight challenge bytes have arrived, and
 * didOpen then creates the frame reader. From there each socket read goes through processBytes,
 * which turns the reader's events into delegate calls, pongs or a close. Bytes that arrive before
 * opening wait in pending_ and are replayed by didOpen. closeSent_ is the shared stop signal: once
 * set, sending, event handling and further reads cease.
 */
#include "webserver/http/WebSocket.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/UTF8.h"
#include "webserver/http/HTTPFieldText.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"
#include "webserver/http/NSData+DataDigests.h"

namespace {

constexpr long kTagResponseHeaders = 200;
constexpr long kTagResponseBody = 201;
constexpr long kTagFrame = 0;
// socketDidReadData ignores the tag; whether bytes belong to the challenge or to frames is decided
// by isOpen_ alone.
constexpr long kTagRead = 300;
constexpr std::size_t kDraft76ChallengeLength = 8;

constexpr std::uint8_t kOpText = 0x1;
constexpr std::uint8_t kOpClose = 0x8;
constexpr std::uint8_t kOpPong = 0xA;

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    // Taking unsigned char matters: std::tolower is undefined for negative values, which a plain
    // char above 127 can be.
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

void appendBigEndian32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

WebSocket::~WebSocket() {
    if (asyncSocket_) {
        // The delegate is detached before disconnecting, so that no callback is directed at an
        // object already being destroyed.
        asyncSocket_->setDelegate(std::weak_ptr<AsyncSocketDelegate>(), nullptr);
        asyncSocket_->disconnect();
    }
}

bool WebSocket::isWebSocketRequest(const HTTPMessage& request) {
    const auto upgrade = request.headerField("Upgrade");
    const auto connection = request.headerField("Connection");
    // Connection may hold several options, such as "keep-alive, Upgrade", hence the search within
    // it where Upgrade is compared whole.
    return upgrade && connection && equalsIgnoringCase(*upgrade, "websocket") &&
           containsIgnoringCase(*connection, "upgrade");
}

bool WebSocket::isVersion76Request(const HTTPMessage& request) {
    return request.headerField("Sec-WebSocket-Key1") && request.headerField("Sec-WebSocket-Key2");
}

bool WebSocket::isRFC6455Request(const HTTPMessage& request) {
    return request.headerField("Sec-WebSocket-Key").has_value();
}

std::string WebSocket::acceptValueForKey(std::string_view key) {
    // The GUID is the fixed one from RFC 6455. The 20-byte digest becomes 28 Base64 characters.
    return base64Encoded(sha1Digest(std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"));
}

// Characters other than digits and spaces are passed over. For "a1 2b 30" the digits form 1230 and
// there are 2 spaces, so the result is 615.
std::uint32_t WebSocket::processKey(std::string_view key) {
    std::uint64_t number = 0;
    std::uint64_t spaces = 0;
    for (char c : key) {
        if (c == ' ') {
            ++spaces;
        } else if (c >= '0' && c <= '9') {
            // A key too long to be a number is no key at all.
            if (number > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return 0;
            number = number * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    // Also keeps the division below from dividing by zero.
    if (spaces == 0) return 0;
    return static_cast<std::uint32_t>(number / spaces);
}

// The digest input is the two key numbers as four big-endian bytes each, followed by key3, which
// makes 16 bytes with an eight-byte challenge. The order and byte order must match what the client
// computes.
Bytes WebSocket::draft76Answer(std::string_view key1, std::string_view key2, std::span<const std::uint8_t> key3) {
    Bytes challenge;
    appendBigEndian32(challenge, processKey(key1));
    appendBigEndian32(challenge, processKey(key2));
    challenge.insert(challenge.end(), key3.begin(), key3.end());
    return md5Digest(challenge);
}

Bytes WebSocket::frameHeader(std::uint8_t opcode, std::uint64_t length) {
    Bytes out;
    // 0x80 marks the frame as final, since messages are sent here unfragmented.
    out.push_back(static_cast<std::uint8_t>(0x80 | opcode));
    // The shortest form that fits is used, and the mask bit above the length stays clear. A length
    // of 300 gives 126, 0x01, 0x2C; 70000 gives 127 and eight bytes ending in 0x01, 0x11, 0x70.
    if (length <= 125) {
        out.push_back(static_cast<std::uint8_t>(length));
    } else if (length <= 0xFFFF) {
        out.push_back(126);
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(length));
    } else {
        out.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    return out;
}

Bytes WebSocket::frame(std::uint8_t opcode, std::span<const std::uint8_t> payload) {
    Bytes out = frameHeader(opcode, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Needs an object already owned by a shared_ptr, because weak_from_this is empty before that;
// initWithRequest therefore calls it after make_shared. The handshake flags are set before the
// delegate, so a callback on the queue finds them ready.
void WebSocket::takeOver(const HTTPMessage& request, AsyncSocketPtr socket) {
    request_ = request;
    asyncSocket_ = std::move(socket);
    isVersion76_ = isVersion76Request(request_);
    isRFC6455_ = isRFC6455Request(request_);
    asyncSocket_->setDelegate(weak_from_this(), websocketQueue_);
}

void WebSocket::takeBytesAlreadyRead(Bytes bytes) {
    // The serial queue keeps call order, so bytes handed over before start are in pending_ when
    // the start block runs. The captured shared_ptr keeps the object alive until then.
    websocketQueue_->async([self = shared_from_this(), bytes = std::move(bytes)] {
        self->pending_.insert(self->pending_.end(), bytes.begin(), bytes.end());
    });
}

void WebSocket::setDelegate(std::weak_ptr<WebSocketDelegate> delegate) {
    websocketQueue_->async([self = shared_from_this(), delegate = std::move(delegate)] { self->delegate_ = delegate; });
}

std::shared_ptr<WebSocketDelegate> WebSocket::delegate() {
    std::shared_ptr<WebSocketDelegate> result;
    // delegate_ is touched on the queue alone, so this waits its turn there. The result is null
    // once the delegate has gone.
    websocketQueue_->sync([&] { result = delegate_.lock(); });
    return result;
}

void WebSocket::start() {
    // The atomic exchange lets exactly one caller through, even when several threads call at once.
    if (isStarted_.exchange(true)) return;
    websocketQueue_->async([self = shared_from_this()] {
        // The standard handshake wins when a client sends both.
        if (self->isVersion76_ && !self->isRFC6455_) {
            // The 8 challenge bytes follow the request; they may have come with it.
            self->processBytes({});
            return;
        }
        self->sendResponseHeaders();
        self->didOpen();
    });
}

void WebSocket::stop() {
    websocketQueue_->async([self = shared_from_this()] {
        if (!self->asyncSocket_) return;
        if (self->isRFC6455_) {
            // The drafts get no close frame from here; their branch just disconnects and leaves
            // didClose to socketDidDisconnect.
            self->closeWithCode(kGoingAway);
        } else {
            self->asyncSocket_->disconnect();
        }
    });
}

// Three header sets are possible: draft 76 gets Sec- prefixed origin and location, a request
// without any of the known keys gets the unprefixed pair, and the standard handshake gets only the
// accept value.
void WebSocket::sendResponseHeaders() {
    auto response = HTTPMessage::response(101, std::string("Web Socket Protocol Handshake"), kCFHTTPVersion1_1);
    response.setHeaderField("Upgrade", "WebSocket");
    response.setHeaderField("Connection", "Upgrade");
    const std::string localHost = "localhost:" + std::to_string(asyncSocket_->localPort());
    const std::string origin = request_.headerField("Origin").value_or("http://" + localHost);
    const auto host = request_.headerField("Host");
    const std::string location =
        std::string(asyncSocket_->isSecure() ? "wss" : "ws") + "://" + host.value_or(localHost) + request_.url();
    if (isVersion76_ && !isRFC6455_) {
        response.setHeaderField("Sec-WebSocket-Origin", origin);
        response.setHeaderField("Sec-WebSocket-Location", location);
    } else if (!isRFC6455_) {
        response.setHeaderField("WebSocket-Origin", origin);
        response.setHeaderField("WebSocket-Location", location);
    }
    if (const auto key = request_.headerField("Sec-WebSocket-Key")) {
        response.setHeaderField("Sec-WebSocket-Accept", acceptValueForKey(*key));
    }
    write(response.messageData(), kTagResponseHeaders);
}

// Asks for whatever is available, not for eight bytes; processBytes does the counting and comes
// back here while too few have arrived.
void WebSocket::readRequestBody() { readMore(); }

void WebSocket::sendResponseBody(std::span<const std::uint8_t> requestBody) {
    write(draft76Answer(request_.headerField("Sec-WebSocket-Key1").value_or(""),
                        request_.headerField("Sec-WebSocket-Key2").value_or(""), requestBody),
          kTagResponseBody);
}

bool WebSocket::isValidWebSocketFrame(std::uint8_t frame) { return WebSocketFrameReader::isStandardFrameStart(frame); }

// The order matters: isOpen_ and the reader must be in place before early bytes are replayed, or
// processBytes would put them back into pending_ or drop them. The delegate hears of the opening
// before it gets any message. The length limit is copied into the reader here, so changing it
// later has no effect.
void WebSocket::didOpen() {
    isOpen_ = true;
    // The reader lives in this object, so it may call back into it.
    reader_.emplace(isRFC6455_ ? WebSocketFrameReader::Framing::Standard : WebSocketFrameReader::Framing::Draft,
                    maximumMessageLength_, [this](std::uint8_t frame) { return isValidWebSocketFrame(frame); });
    if (auto delegate = delegate_.lock()) delegate->webSocketDidOpen(*this);
    Bytes early;
    early.swap(pending_);
    if (!early.empty()) processBytes(early);
    // The replayed bytes may already have closed the WebSocket, in which case no read is started.
    if (asyncSocket_ && !closeSent_) readMore();
}

void WebSocket::didReceiveMessage(const std::string& message) {
    if (auto delegate = delegate_.lock()) delegate->webSocketDidReceiveMessage(*this, message);
}

void WebSocket::didClose() {
    // Both closeWithCode and socketDidDisconnect lead here, often for the same closing; the flag
    // makes the delegate call and the notification happen once.
    if (didCloseCalled_) return;
    didCloseCalled_ = true;
    if (auto delegate = delegate_.lock()) delegate->webSocketDidClose(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(WebSocketDidDieNotification, shared_from_this());
}

// Whatever the socket has: a length-capped read loses track of the bytes still waiting and
// can end the connection as if the peer had closed it. Memory stays bounded by the frame
// reader's message cap.
void WebSocket::readMore() { asyncSocket_->readDataWithTimeout(AsyncSocketNoTimeout, kTagRead); }

void WebSocket::write(Bytes bytes, long tag) {
    if (asyncSocket_) asyncSocket_->writeData(std::move(bytes), AsyncSocketNoTimeout, tag);
}

void WebSocket::sendMessage(const std::string& message) {
    sendData(std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
}

void WebSocket::sendData(std::span<const std::uint8_t> data) {
    if (closeSent_) return;
    const AsyncSocketPtr socket = asyncSocket_;
    if (!socket) return;
    // "Hi" goes out as 81 02 48 69 in the standard framing and as 00 48 69 FF in the drafts.
    if (isRFC6455_) {
        socket->writeData(frame(kOpText, data), AsyncSocketNoTimeout, kTagFrame);
    } else {
        Bytes out;
        out.reserve(data.size() + 2);
        out.push_back(0x00);
        out.insert(out.end(), data.begin(), data.end());
        out.push_back(0xFF);
        socket->writeData(std::move(out), AsyncSocketNoTimeout, kTagFrame);
    }
}

void WebSocket::closeWithCode(std::uint16_t code) {
    if (!asyncSocket_) return;
    // The exchange sets the flag and tests it in one step, so a second call cannot send another
    // close frame.
    if (isRFC6455_ && !closeSent_.exchange(true)) {
        // The code travels high byte first: 1001 becomes 03 E9.
        const std::uint8_t payload[] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
        asyncSocket_->writeData(frame(kOpClose, payload), AsyncSocketNoTimeout, kTagFrame);
    }
    closeSent_ = true;
    // Disconnecting waits for queued writes, otherwise the close frame could be lost. didClose
    // follows at once, without waiting for the peer's answer.
    asyncSocket_->disconnectAfterWriting();
    didClose();
}

void WebSocket::processBytes(std::span<const std::uint8_t> bytes) {
    if (!isOpen_) {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        // Before start the bytes merely accumulate, and in the other handshakes they stay until
        // didOpen takes them.
        if (isVersion76_ && !isRFC6455_ && isStarted_) {
            if (pending_.size() < kDraft76ChallengeLength) {
                readRequestBody();
                return;
            }
            const Bytes requestBody(pending_.begin(), pending_.begin() + kDraft76ChallengeLength);
            // Only the challenge is removed. Of ten pending bytes, the last two remain as the
            // beginning of the first frame.
            pending_.erase(pending_.begin(), pending_.begin() + kDraft76ChallengeLength);
            sendResponseHeaders();
            sendResponseBody(requestBody);
            didOpen();
        }
        return;
    }
    if (!reader_ || closeSent_) return;
    for (auto& event : reader_->append(bytes)) {
        using Kind = WebSocketFrameReader::Event::Kind;
        switch (event.kind) {
            case Kind::Text:
                didReceiveMessage(std::string(event.payload.begin(), event.payload.end()));
                break;
            case Kind::Binary:
                closeWithCode(kUnsupportedData);  // only text messages are understood
                return;
            case Kind::Ping:
                // A pong must carry the ping's own payload back.
                write(frame(kOpPong, event.payload), kTagFrame);
                break;
            case Kind::Pong:
                break;
            case Kind::Close:
                // The peer's status is echoed; a close without one is answered with 1000. For the
                // drafts the code goes unused, as closeWithCode sends them no frame.
                closeWithCode(event.closeCode == WebSocketFrameReader::kNoStatus ? kNormalClosure : event.closeCode);
                return;
            case Kind::Fail:
                HTTPLogWarn(logPrefix("WebSocket", this) + ": closing with code " + std::to_string(event.closeCode));
                closeWithCode(event.closeCode);
                return;
        }
        if (closeSent_) return;
    }
}

void WebSocket::socketDidReadData(AsyncSocket&, std::span<const std::uint8_t> data, long) {
    // Opening reads on by itself; only an open WebSocket's own read is renewed here.
    const bool wasOpen = isOpen_;
    processBytes(data);
    // wasOpen prevents a second outstanding read when these bytes completed the opening, because
    // didOpen has already issued one.
    if (wasOpen && !closeSent_) readMore();
}

void WebSocket::socketDidDisconnect(AsyncSocket&, const std::optional<NSError>&) {
    // Set first, so that messages sent from now on are dropped instead of written to a dead
    // socket.
    closeSent_ = true;
    didClose();
}
