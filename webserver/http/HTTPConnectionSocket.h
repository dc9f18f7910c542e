#pragma once

// The life of a connection's socket: it is taken over with its configuration and queue, set
// up for serving once the connection starts, and let go when it closes or is handed to a
// WebSocket. Nothing of HTTP happens here. Everything runs on the connection queue, except
// attach, which comes before any other use.

#include <memory>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "webserver/http/HTTPConfig.h"
#include "webserver/socket/AsyncSocket.h"

class HTTPConnectionSocket {
public:
    HTTPConnectionSocket() = default;
    // Tells the socket it has no delegate any more, and closes it.
    ~HTTPConnectionSocket();
    HTTPConnectionSocket(const HTTPConnectionSocket&) = delete;
    HTTPConnectionSocket& operator=(const HTTPConnectionSocket&) = delete;

    // Takes the socket and makes the delegate its delegate on the connection queue (the
    // configuration's queue, or a new one, "HTTPConnection").
    void attach(AsyncSocketPtr socket, HTTPConfigPtr configuration, std::weak_ptr<AsyncSocketDelegate> delegate);

    enum class Start {
        AlreadyStarted,  // a second start: nothing to do
        Closed,          // the socket closed before the start; it is let go
        Ready,
    };
    Start start();
    // TLS first when there are certificates; then the socket waits for the answer when the
    // client ends its side, and sends small writes at once.
    void serve(const Array& certificates);

    void disconnect();
    void disconnectAfterWriting();
    // The socket is closed or belongs to someone else now: the connection forgets it.
    void release() { socket_.reset(); }

    const AsyncSocketPtr& socket() const { return socket_; }
    const DispatchQueuePtr& queue() const { return queue_; }
    const HTTPConfigPtr& config() const { return config_; }

private:
    DispatchQueuePtr queue_;
    AsyncSocketPtr socket_;
    HTTPConfigPtr config_;
    bool started_ = false;
};
