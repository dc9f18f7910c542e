#pragma once

// A connection's writing: the queue of write requests (and the TLS marker among them), the
// write under way, the source that tells when the descriptor takes bytes again, and the
// time-out of the current write. Part of one AsyncSocket; used only on its socket queue.

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/dispatch/DispatchSource.h"
#include "platform/foundation/Object.h"
#include "webserver/socket/AsyncSocketDeadline.h"

class AsyncSocket;
class AsyncWritePacket;

class AsyncSocketWriter {
public:
    explicit AsyncSocketWriter(AsyncSocket& socket) : socket_(socket) {}
    AsyncSocketWriter(const AsyncSocketWriter&) = delete;
    AsyncSocketWriter& operator=(const AsyncSocketWriter&) = delete;

    // A write packet or a TLS marker, after those queued before; maybeDequeueWrite starts it.
    void append(std::shared_ptr<Object> request) { writeQueue_.push_back(std::move(request)); }
    // Nothing queued and nothing under way.
    bool isIdle() const { return writeQueue_.empty() && !currentWrite_; }
    const std::shared_ptr<Object>& currentWrite() const { return currentWrite_; }
    float progressOfWriteReturningTag(long* tagPtr, std::uint64_t* donePtr, std::uint64_t* totalPtr) const;

    void maybeDequeueWrite();
    void doWriteData();
    void endCurrentWrite();

    // The source: made suspended for a new connection, resumed while a write waits for room.
    void setupWriteSource(int socketFD);
    void suspendWriteSource();
    void resumeWriteSource();
    bool canAcceptBytes() const { return canAcceptBytes_; }
    // The descriptor took less than it was given: wait for room.
    void waitForRoom();

    // Closing, in two steps: the requests go first; the source (and the state it left) once the
    // TLS session has said goodbye through it.
    void dropRequests();
    void closeSource();

private:
    void writeStep();
    void completeCurrentWrite();
    void setupWriteTimerWithTimeout(double timeout);
    void doWriteTimeout();
    void doWriteTimeoutWithExtension(const std::shared_ptr<AsyncWritePacket>& packet, double timeoutExtension);

    AsyncSocket& socket_;
    std::deque<std::shared_ptr<Object>> writeQueue_;
    std::shared_ptr<Object> currentWrite_;
    DispatchSourcePtr writeSource_;
    // Made on first use, dropped at closing.
    std::unique_ptr<AsyncSocketDeadline> writeDeadline_;
    bool canAcceptBytes_ = false;
    bool writeSourceSuspended_ = false;
    // Waiting for the delegate's answer to a time-out.
    bool writesPaused_ = false;
    // A write step asked for while one runs is run after it, not inside it: queued requests
    // that complete at once would otherwise nest one step per request.
    bool inWriteStep_ = false;
    bool writeStepAgain_ = false;
};
