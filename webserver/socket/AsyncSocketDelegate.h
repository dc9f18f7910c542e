#pragma once

// What an AsyncSocket tells its owner. Every method is optional and runs asynchronously on
// the socket's delegate queue, never on the socket queue (unless the owner made them one).
// On one socket: for a listener, newSocketQueueForConnectionFromAddress then
// socketDidAcceptNewSocket per connection; for an outgoing connection socketDidConnectToHost
// first; then reads, writes, time-outs and socketDidSecure as the traffic goes (in request
// order within one direction; a partial-data call before the completion of its request);
// socketDidCloseReadStream at most once; socketDidDisconnect last, and only for a socket that
// was started.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class AsyncSocket;
using AsyncSocketPtr = std::shared_ptr<AsyncSocket>;

class AsyncSocketDelegate {
public:
    virtual ~AsyncSocketDelegate() = default;

    // The socket queue for an accepted connection (from the peer at `address`), or null to let
    // the new socket make its own.
    virtual DispatchQueuePtr newSocketQueueForConnectionFromAddress(const Bytes& address, AsyncSocket& sock) {
        return nullptr;
    }
    // An accepted connection is ready. The new socket lives only as long as someone holds it: a
    // delegate that keeps no reference has the connection closed at once.
    virtual void socketDidAcceptNewSocket(AsyncSocket& sock, const AsyncSocketPtr& newSocket) {}
    virtual void socketDidConnectToHost(AsyncSocket& sock, const std::string& host, std::uint16_t port) {}

    // The bytes of a completed read; the view is valid during the call.
    virtual void socketDidReadData(AsyncSocket& sock, std::span<const std::uint8_t> data, long tag) {}
    // A fixed-length or terminator read took in bytes without completing.
    virtual void socketDidReadPartialDataOfLength(AsyncSocket& sock, std::size_t partialLength, long tag) {}
    // A read timed out: answer the seconds to extend it by, 0 or less to close the socket.
    // `elapsed` is the read's time-out so far, extensions included.
    virtual double socketShouldTimeoutReadWithTag(AsyncSocket& sock, long tag, double elapsed, std::size_t bytesDone) {
        return 0;
    }

    virtual void socketDidWriteDataWithTag(AsyncSocket& sock, long tag) {}
    virtual void socketDidWritePartialDataOfLength(AsyncSocket& sock, std::size_t partialLength, long tag) {}
    virtual double socketShouldTimeoutWriteWithTag(AsyncSocket& sock, long tag, double elapsed,
                                                   std::size_t bytesDone) {
        return 0;
    }

    // The TLS handshake has completed: requests queued after startTLS go encrypted from here.
    virtual void socketDidSecure(AsyncSocket& sock) {}
    // The peer ended its stream on a socket that allows half-duplex; writing goes on.
    virtual void socketDidCloseReadStream(AsyncSocket& sock) {}
    // The socket closed; no error for a close the owner asked for.
    virtual void socketDidDisconnect(AsyncSocket& sock, const std::optional<NSError>& error) {}
};
