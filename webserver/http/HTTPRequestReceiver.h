#pragma once

// Reads a connection's requests one at a time and dispatches each: the header line by line
// within its deadlines, the body through HTTPRequestBody, then the answer the connection
// chooses (an error status, a WebSocket taking the connection over, or a response for the
// sender). Bytes past a request wait for the next. It also knows when the connection is idle:
// waiting for a request of which nothing has come, with no answer under way. Everything runs
// on the connection queue.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "webserver/http/HTTPCredentialCheck.h"
#include "webserver/http/HTTPMessage.h"
#include "webserver/http/HTTPRequestBody.h"
#include "webserver/http/HTTPRequestReader.h"

class HTTPConnection;
class WebSocket;

class HTTPRequestReceiver {
public:
    explicit HTTPRequestReceiver(HTTPConnection& connection) : connection_(connection), body_(connection) {}
    HTTPRequestReceiver(const HTTPRequestReceiver&) = delete;
    HTTPRequestReceiver& operator=(const HTTPRequestReceiver&) = delete;

    // Starts the next request; bytes already held are its first.
    void startReadingRequest();
    void socketDidReadData(std::span<const std::uint8_t> data);
    // The client ended its side: what was asked is answered, then the connection closes.
    void socketDidCloseReadStream();

    std::optional<std::chrono::steady_clock::time_point> idleSince() const;
    // Closes the connection when it is idle, at once.
    bool closeIfIdle();

    // The request being read or answered; none between requests.
    HTTPMessage* request() { return request_ ? &*request_ : nullptr; }
    const HTTPMessage* request() const { return request_ ? &*request_ : nullptr; }
    void releaseRequest() { request_.reset(); }
    // The connection's base check of the current request's credentials.
    bool isAuthenticated();

private:
    using SteadyClock = std::chrono::steady_clock;

    void processReceivedBytes();
    void readMoreBytes();
    void headerDidComplete();
    void requestDidFail();
    void replyToHTTPRequest();
    void handOverToWebSocket(const std::shared_ptr<WebSocket>& webSocket);

    HTTPConnection& connection_;
    HTTPRequestReader reader_;
    std::optional<HTTPMessage> request_;
    HTTPRequestBody body_;
    HTTPCredentialCheck credentials_;

    // Deadlines of the request's header (wall clock): as a whole, and of its current line.
    SteadyClock::time_point headerDeadline_;
    SteadyClock::time_point lineDeadline_;
    std::uint32_t linesSeen_ = 0;

    // A read is asked for and nothing has come since.
    bool awaitingBytes_ = false;
    // The client ended its side: answer what was asked, then close.
    bool inputEnded_ = false;
    // Bytes of the request being read so far, and since when the connection waits for it.
    std::uint64_t requestBytesReceived_ = 0;
    SteadyClock::time_point idleSince_;
};
