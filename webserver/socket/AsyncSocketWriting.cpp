// Writing: the write requests, the write step that hands bytes to the connection, partial
// writes, time-outs and the close that follows the last write after disconnectAfterWriting.

#include <cerrno>
#include <cmath>
#include <limits>

#include <sys/socket.h>

#include "webserver/socket/AsyncSocket.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/AsyncSpecialPacket.h"
#include "webserver/socket/AsyncWritePacket.h"

// ----- Requests -----

void AsyncSocket::writeData(std::shared_ptr<const Bytes> data, double withTimeout, long tag) {
    // Null or empty data is dropped without a delegate call. It also means every queued packet has
    // at least one byte, which the division in progressOfWriteReturningTag and the completion test
    // in writeStep rely on.
    if (!data || data->empty()) return;
    auto packet = std::make_shared<AsyncWritePacket>(std::move(data), withTimeout, tag);
    onSocketQueueAsync([this, packet = std::move(packet)] {
        // Checked on the socket queue, when the request arrives there, so a close that ran in
        // between is noticed. The request is then dropped without a callback.
        if (!(flags_ & Flag::started) || (flags_ & Flag::readsWritesForbidden)) return;
        writeQueue_.push_back(packet);
        maybeDequeueWrite();
    });
}

// Moves the bytes into a buffer that the packet owns, so the caller keeps no handle through which
// to change them.
void AsyncSocket::writeData(Bytes data, double withTimeout, long tag) {
    if (data.empty()) return;
    writeData(std::make_shared<const Bytes>(std::move(data)), withTimeout, tag);
}

float AsyncSocket::progressOfWriteReturningTag(long* tagPtr, std::uint64_t* donePtr, std::uint64_t* totalPtr) {
    // Stays NaN when no data write is under way, and also while the TLS marker is the current
    // request, since the cast yields null for it. With 300 of 1200 bytes sent the result is 0.25.
    float result = std::numeric_limits<float>::quiet_NaN();
    onSocketQueueSync([&] {
        auto packet = std::dynamic_pointer_cast<AsyncWritePacket>(currentWrite_);
        if (tagPtr) *tagPtr = packet ? packet->tag : 0;
        if (donePtr) *donePtr = packet ? packet->bytesDone : 0;
        if (totalPtr) *totalPtr = packet ? packet->buffer->size() : 0;
        if (packet) result = float(packet->bytesDone) / float(packet->buffer->size());
    });
    return result;
}

// ----- Dequeuing -----

void AsyncSocket::maybeDequeueWrite() {
    ASYNC_SOCKET_CHECK(isOnSocketQueue(), "Must be dispatched on socketQueue");
    // One request at a time: the next stays queued until endCurrentWrite has cleared
    // currentWrite_, and all of them wait for the connection.
    if (currentWrite_ || !(flags_ & Flag::connected)) return;
    if (!writeQueue_.empty()) {
        currentWrite_ = std::move(writeQueue_.front());
        writeQueue_.pop_front();
        // The marker gets no timer and no write step here; maybeStartTLS takes over.
        if (std::dynamic_pointer_cast<AsyncSpecialPacket>(currentWrite_)) {
            flags_ |= Flag::startingWriteTLS;
            maybeStartTLS();
        } else {
            setupWriteTimerWithTimeout(static_cast<AsyncWritePacket&>(*currentWrite_).timeout);
            doWriteData();
        }
    } else if (flags_ & Flag::disconnectAfterWrites) {
        // When the reads must finish too, the close waits until none is queued or under way.
        if (!(flags_ & Flag::disconnectAfterReads) || (readQueue_.empty() && !currentRead_))
            closeWithError(std::nullopt);
    }
}

void AsyncSocket::setupWriteTimerWithTimeout(double timeout) {
    // A negative time-out means none; zero still sets the deadline.
    if (timeout < 0) return;
    if (!writeDeadline_) {
        // The socket owns the deadline, so a strong reference in its handler would keep the socket
        // alive in a cycle.
        writeDeadline_ = std::make_unique<AsyncSocketDeadline>(socketQueue_, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->doWriteTimeout();
        });
    }
    writeDeadline_->set(timeout);
}

// ----- The write step -----

void AsyncSocket::doWriteData() {
    // A nested call comes from writeStep through maybeDequeueWrite. With three small writes that
    // all fit, the outer loop makes three passes at one stack depth.
    if (inWriteStep_) {
        writeStepAgain_ = true;
        return;
    }
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{inWriteStep_};
    inWriteStep_ = true;
    do {
        writeStepAgain_ = false;
        writeStep();
    } while (writeStepAgain_);
}

void AsyncSocket::writeStep() {
    if (!currentWrite_ || (flags_ & Flag::writesPaused)) {
        // Nothing to write: stop the source firing for the room there is.
        if (flags_ & Flag::canAcceptBytes) suspendWriteSource();
        return;
    }
    // The step is tried again once the source reports room.
    if (!(flags_ & Flag::canAcceptBytes)) {
        resumeWriteSource();
        return;
    }
    if (flags_ & Flag::startingWriteTLS) {
        if ((flags_ & Flag::startingReadTLS) && sslContext_)
            ssl_continueSSLHandshake();
        else
            suspendWriteSource();  // the write side waits at the TLS marker for the read side
        return;
    }
    // This local reference keeps the buffer behind bytes alive after completeCurrentWrite has
    // released currentWrite_.
    auto packet = std::dynamic_pointer_cast<AsyncWritePacket>(currentWrite_);
    if (!packet) return;

    const Bytes& bytes = *packet->buffer;
    bool waiting = false;
    std::optional<NSError> error;
    std::size_t bytesWritten = 0;
    if (flags_ & Flag::secure) {
        writeSSLData(bytes.data() + packet->bytesDone, bytes.size() - packet->bytesDone, &bytesWritten, &waiting,
                     &error);
    } else {
        const int socketFD = socket4FD_ != -1 ? socket4FD_ : socket6FD_;
        // MSG_NOSIGNAL turns a write to a closed peer into an ordinary error; otherwise SIGPIPE
        // would by default end the process.
        const ssize_t result =
            ::send(socketFD, bytes.data() + packet->bytesDone, bytes.size() - packet->bytesDone, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EWOULDBLOCK || errno == EAGAIN)
                waiting = true;
            else
                error = AsyncSocketErrors::errnoErrorWithReason("Error in write() function");
        } else {
            bytesWritten = std::size_t(result);
        }
    }

    // Before anything else: completing may start the next write.
    if (waiting) {
        flags_ &= ~Flag::canAcceptBytes;
        resumeWriteSource();
    }

    bool done = false;
    // For 1000 bytes of which 600 go out first, done stays false and 600 is reported as partial.
    // When the other 400 follow, only the completion is reported, with no partial report for them.
    if (bytesWritten > 0) {
        packet->bytesDone += bytesWritten;
        done = packet->bytesDone == bytes.size();
    }

    if (done) {
        completeCurrentWrite();
        // The write did go out whole, so the delegate hears of it before the error closes the
        // connection.
        if (error)
            closeWithError(std::move(error));
        else
            maybeDequeueWrite();
        return;
    }
    if (!waiting && !error) {
        // The system took only part of the bytes: wait for room for the rest.
        flags_ &= ~Flag::canAcceptBytes;
        resumeWriteSource();
    }
    if (bytesWritten > 0) {
        notifyDelegate([length = bytesWritten, tag = packet->tag](AsyncSocketDelegate& delegate, AsyncSocket& sock) {
            delegate.socketDidWritePartialDataOfLength(sock, length, tag);
        });
    }
    if (error) closeWithError(std::move(error));
}

// ----- Completion -----

void AsyncSocket::completeCurrentWrite() {
    // The tag is copied because the packet is released just below. The cast needs a data write as
    // the current request, which writeStep has checked.
    notifyDelegate([tag = static_cast<AsyncWritePacket&>(*currentWrite_).tag](AsyncSocketDelegate& delegate,
                                                                               AsyncSocket& sock) {
        delegate.socketDidWriteDataWithTag(sock, tag);
    });
    endCurrentWrite();
}

void AsyncSocket::endCurrentWrite() {
    // The deadline object stays for the next write; only its pending time is cleared.
    if (writeDeadline_) writeDeadline_->clear();
    currentWrite_ = nullptr;
}

// ----- Time-outs -----

void AsyncSocket::doWriteTimeout() {
    auto packet = std::dynamic_pointer_cast<AsyncWritePacket>(currentWrite_);
    if (!packet) return;
    // Nothing more is sent until the delegate has answered.
    flags_ |= Flag::writesPaused;
    auto delegate = delegate_.lock();
    if (delegateQueue_ && delegate) {
        // The values are copied here, on the socket queue, so the delegate's queue never reads
        // packet fields. The answer returns to the socket queue before any state is touched.
        delegateQueue_->async([self = shared_from_this(), delegate, packet, tag = packet->tag,
                               elapsed = packet->timeout, bytesDone = packet->bytesDone] {
            const double extension = delegate->socketShouldTimeoutWriteWithTag(*self, tag, elapsed, bytesDone);
            self->socketQueue_->async([self, packet, extension] { self->doWriteTimeoutWithExtension(packet, extension); });
        });
    } else {
        // With nobody to ask, an extension of 0 closes the connection.
        doWriteTimeoutWithExtension(packet, 0);
    }
}

void AsyncSocket::doWriteTimeoutWithExtension(const std::shared_ptr<AsyncWritePacket>& packet,
                                              double timeoutExtension) {
    // The answer is for that write only; it may have ended meanwhile.
    if (!packet || currentWrite_ != packet) return;
    if (timeoutExtension > 0 && std::isfinite(timeoutExtension)) {
        // The packet keeps the total while the deadline gets only the addition: 30 seconds
        // extended by 10 sets a deadline of 10, and the next time-out reports 40 as elapsed.
        packet->timeout += timeoutExtension;
        if (writeDeadline_) writeDeadline_->set(timeoutExtension);
        flags_ &= ~Flag::writesPaused;
        // A step made during the pause may have suspended the source, so writing has to be started
        // again by hand.
        doWriteData();
    } else {
        closeWithError(AsyncSocketErrors::writeTimeoutError());
    }
}
