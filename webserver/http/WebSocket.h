#pragma once

// An HTTP connection turned into a WebSocket: it answers the upgrade handshake (the standard
// one with Sec-WebSocket-Key, or the two older drafts), then reads messages and hands text
// ones to its delegate, and sends text messages. Protocol faults close the WebSocket with a
// close frame that says why (standard framing); a ping is answered with a pong.
//
// All socket events and protocol work run on the WebSocket's own serial queue; the delegate
// is called there.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dispatch/DispatchQueue.h"
#include "webserver/http/HTTPMessage.h"
#include "webserver/http/WebSocketFrameReader.h"
#include "webserver/socket/AsyncSocket.h"

class WebSocket;
using WebSocketPtr = std::shared_ptr<WebSocket>;

// Posted, with the WebSocket as object, once it has closed.
inline constexpr const char* WebSocketDidDieNotification = "WebSocketDidDie";

class WebSocketDelegate {
public:
    virtual ~WebSocketDelegate() = default;
    virtual void webSocketDidOpen(WebSocket&) {}
    virtual void webSocketDidReceiveMessage(WebSocket&, const std::string&) {}
    virtual void webSocketDidClose(WebSocket&) {}
};

class WebSocket : public AsyncSocketDelegate, public std::enable_shared_from_this<WebSocket> {
public:
    // Status codes of the close frames it sends.
    static constexpr std::uint16_t kNormalClosure = 1000;
    static constexpr std::uint16_t kGoingAway = 1001;
    static constexpr std::uint16_t kUnsupportedData = 1003;
    static constexpr std::size_t kDefaultMaximumMessageLength = 16 * 1024 * 1024;

    // Takes the socket over (this becomes its delegate on the WebSocket's queue). None
    // without a socket.
    static WebSocketPtr initWithRequest(const HTTPMessage& request, AsyncSocketPtr socket) {
        return initWithRequest<WebSocket>(request, std::move(socket));
    }
    template <class T>
    static std::shared_ptr<T> initWithRequest(const HTTPMessage& request, AsyncSocketPtr socket) {
        if (!socket) return nullptr;
        auto webSocket = std::make_shared<T>();
        webSocket->takeOver(request, std::move(socket));
        return webSocket;
    }
    WebSocket() = default;
    ~WebSocket() override;
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // "Upgrade" is "websocket" (any case) and "Connection" lists "Upgrade" (any case).
    static bool isWebSocketRequest(const HTTPMessage& request);
    // Sec-WebSocket-Key1 and -Key2 present.
    static bool isVersion76Request(const HTTPMessage& request);
    // Sec-WebSocket-Key present.
    static bool isRFC6455Request(const HTTPMessage& request);
    // Sec-WebSocket-Accept for a client's key.
    static std::string acceptValueForKey(std::string_view key);
    // A draft-76 key's number: its digits as a number divided by its count of spaces (0
    // without spaces, or when the number does not fit), low 32 bits.
    static std::uint32_t processKey(std::string_view key);
    // The 16-byte answer to a draft-76 challenge.
    static Bytes draft76Answer(std::string_view key1, std::string_view key2, std::span<const std::uint8_t> key3);

    const DispatchQueuePtr& websocketQueue() const { return websocketQueue_; }
    const HTTPMessage& request() const { return request_; }

    // Bytes the connection had already read past the upgrade request; call before start.
    void takeBytesAlreadyRead(Bytes bytes);
    // Answers the handshake and opens; later calls do nothing.
    void start();
    // Sends a close frame (standard framing) and ends the connection once it is written.
    void stop();

    // A text message (the bytes must be UTF-8); from any thread. Ignored once closing.
    void sendMessage(const std::string& message);
    void sendData(std::span<const std::uint8_t> data);

    // Messages longer than this close the WebSocket (code 1009).
    void setMaximumMessageLength(std::size_t length) { maximumMessageLength_ = length; }

    void setDelegate(std::weak_ptr<WebSocketDelegate> delegate);
    std::shared_ptr<WebSocketDelegate> delegate();

    // A frame of the standard framing as this side sends it: final, unmasked.
    static Bytes frame(std::uint8_t opcode, std::span<const std::uint8_t> payload);
    // Its first bytes: opcode byte and length (7 bits, or 16 or 64 bits after 126 or 127).
    static Bytes frameHeader(std::uint8_t opcode, std::uint64_t length);

protected:
    virtual void didOpen();
    virtual void didReceiveMessage(const std::string& message);
    virtual void didClose();
    // Asked for the first byte of every frame of the standard framing: whether the frame may be
    // read. By default no reserved bit may be set (no extension was agreed on) and the opcode
    // must be one of the protocol's (0, 1, 2, 8, 9, 10); the final-fragment bit is not looked
    // at. A frame refused closes the WebSocket (code 1002); one accepted that this side cannot
    // read as text closes it too (code 1003).
    virtual bool isValidWebSocketFrame(std::uint8_t frame);

    void socketDidReadData(AsyncSocket& sock, std::span<const std::uint8_t> data, long tag) override;
    void socketDidDisconnect(AsyncSocket& sock, const std::optional<NSError>& error) override;

private:
    void takeOver(const HTTPMessage& request, AsyncSocketPtr socket);
    void sendResponseHeaders();
    // Draft 76: the 8 challenge bytes that follow the request (they may have come with it), and
    // the 16-byte answer to them.
    void readRequestBody();
    void sendResponseBody(std::span<const std::uint8_t> requestBody);
    void processBytes(std::span<const std::uint8_t> bytes);
    void readMore();
    void closeWithCode(std::uint16_t code);
    void write(Bytes bytes, long tag);

    DispatchQueuePtr websocketQueue_ = DispatchQueue::serial("WebSocket");
    HTTPMessage request_ = HTTPMessage::emptyRequest();
    AsyncSocketPtr asyncSocket_;
    bool isVersion76_ = false;
    bool isRFC6455_ = false;
    std::atomic<bool> isStarted_ = false;  // asked from the server's queue, changed on the socket's own
    std::atomic<bool> closeSent_ = false;  // asked from the server's queue, changed on the socket's own
    // Queue only.
    bool isOpen_ = false;
    bool didCloseCalled_ = false;
    Bytes pending_;  // bytes read before opening (the draft-76 challenge, early frames)
    std::optional<WebSocketFrameReader> reader_;
    std::size_t maximumMessageLength_ = kDefaultMaximumMessageLength;
    std::weak_ptr<WebSocketDelegate> delegate_;
};
