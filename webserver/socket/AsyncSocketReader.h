#pragma once

// A connection's reading: the queue of read requests (and the TLS marker among them), the read
// under way, the source that tells when bytes arrive, the pre-buffer of bytes that no read has
// taken yet, the time-out of the current read and the end of the incoming stream. Part of one
// AsyncSocket; used only on its socket queue.

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/dispatch/DispatchSource.h"
#include "platform/foundation/Object.h"
#include "webserver/socket/AsyncSocketDeadline.h"
#include "webserver/socket/AsyncSocketPreBuffer.h"

class AsyncSocket;
class AsyncReadPacket;

class AsyncSocketReader {
public:
    explicit AsyncSocketReader(AsyncSocket& socket) : socket_(socket) {}
    AsyncSocketReader(const AsyncSocketReader&) = delete;
    AsyncSocketReader& operator=(const AsyncSocketReader&) = delete;

    // A read packet or a TLS marker, after those queued before; maybeDequeueRead starts it.
    void append(std::shared_ptr<Object> request) { readQueue_.push_back(std::move(request)); }
    // Nothing queued and nothing under way.
    bool isIdle() const { return readQueue_.empty() && !currentRead_; }
    const std::shared_ptr<Object>& currentRead() const { return currentRead_; }
    float progressOfReadReturningTag(long* tagPtr, std::uint64_t* donePtr, std::uint64_t* totalPtr) const;

    void maybeDequeueRead();
    void doReadData();
    void endCurrentRead();

    // The source: made and resumed for a new connection; suspended while nobody reads.
    void setupReadSource(int socketFD);
    void suspendReadSource();
    void resumeReadSource();

    // Bytes the system last reported readable on the descriptor, less those read since.
    std::uint64_t socketFDBytesAvailable() const { return socketFDBytesAvailable_; }
    void setSocketFDBytesAvailable(std::uint64_t count) { socketFDBytesAvailable_ = count; }
    // What a read could take now: the descriptor's bytes and those the TLS session holds.
    std::uint64_t estimatedBytesAvailable() const;
    AsyncSocketPreBuffer& preBuffer() { return preBuffer_; }

    // Closing, in two steps: the requests and the bytes held go first; the source (and the
    // state it left) once the TLS session has said goodbye.
    void dropRequests();
    void closeSource();

private:
    void readStep();
    void doReadEOF();
    void completeCurrentRead();
    void setupReadTimerWithTimeout(double timeout);
    void doReadTimeout();
    void doReadTimeoutWithExtension(const std::shared_ptr<AsyncReadPacket>& packet, double timeoutExtension);

    AsyncSocket& socket_;
    std::deque<std::shared_ptr<Object>> readQueue_;
    std::shared_ptr<Object> currentRead_;
    DispatchSourcePtr readSource_;
    // Made on first use, dropped at closing.
    std::unique_ptr<AsyncSocketDeadline> readDeadline_;
    AsyncSocketPreBuffer preBuffer_{4096};
    std::uint64_t socketFDBytesAvailable_ = 0;
    bool readSourceSuspended_ = false;
    // Waiting for the delegate's answer to a time-out.
    bool readsPaused_ = false;
    // Nothing more will come from the descriptor.
    bool readEOF_ = false;
    // The peer ended its stream and the socket stays open for writing.
    bool readStreamClosed_ = false;
    // A read step asked for while one runs is run after it, not inside it: queued requests
    // that complete at once would otherwise nest one step per request.
    bool inReadStep_ = false;
    bool readStepAgain_ = false;
};
