/*
 * Runs a socket's queued writes one at a time on its socket queue. maybeDequeueWrite takes the
 * next request and starts its deadline, then doWriteData runs writeStep until the request is done
 * or the descriptor has no room. The write source is resumed only while room is awaited; its event
 * sets canAcceptBytes_ and runs the step again. A TLS marker travels through the same queue and
 * holds back the writes behind it while the upgrade is under way. A deadline that passes pauses
 * writing until the delegate grants more time or the socket closes.
 */
#include "webserver/socket/AsyncSocketWriter.h"

// The write step hands bytes to the connection (plainly or through the TLS session), reports
// partial writes, and closes after the last write once disconnectAfterWriting asked for it.

#include <cerrno>
#include <cmath>
#include <limits>

#include <sys/socket.h>

#include "webserver/socket/AsyncSocket.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/AsyncSpecialPacket.h"
#include "webserver/socket/AsyncWritePacket.h"

// Without a current write, or with a TLS marker as the current one, the outputs are 0 and the
// result is NaN. Each output pointer may be null. With 50 of 200 bytes done the result is 0.25.
float AsyncSocketWriter::progressOfWriteReturningTag(long* tagPtr, std::uint64_t* donePtr,
                                                     std::uint64_t* totalPtr) const {
    auto packet = std::dynamic_pointer_cast<AsyncWritePacket>(currentWrite_);
    if (tagPtr) *tagPtr = packet ? packet->tag : 0;
    if (donePtr) *donePtr = packet ? packet->bytesDone : 0;
    if (totalPtr) *totalPtr = packet ? packet->buffer->size() : 0;
    if (!packet) return std::numeric_limits<float>::quiet_NaN();
    return float(packet->bytesDone) / float(packet->buffer->size());
}

// ----- Dequeuing -----

void AsyncSocketWriter::maybeDequeueWrite() {
    ASYNC_SOCKET_CHECK(socket_.isOnSocketQueue(), "Must be dispatched on socketQueue");
    // A request stays in the queue until the current one has ended, which keeps the bytes in
    // order.
    if (currentWrite_ || !(socket_.flags_ & AsyncSocket::Flag::connected)) return;
    if (!writeQueue_.empty()) {
        currentWrite_ = std::move(writeQueue_.front());
        writeQueue_.pop_front();
        if (std::dynamic_pointer_cast<AsyncSpecialPacket>(currentWrite_)) {
            socket_.tls_.writesReachedMarker();
        } else {
            setupWriteTimerWithTimeout(static_cast<AsyncWritePacket&>(*currentWrite_).timeout);
            doWriteData();
        }
    } else if (socket_.flags_ & AsyncSocket::Flag::disconnectAfterWrites) {
        socket_.maybeClose();
    }
}

// A negative timeout means no deadline. The timer is made on first use and reused for later
// writes; it holds the socket weakly, so a pending deadline does not keep the socket alive.
void AsyncSocketWriter::setupWriteTimerWithTimeout(double timeout) {
    if (timeout < 0) return;
    if (!writeDeadline_) {
        writeDeadline_ = std::make_unique<AsyncSocketDeadline>(socket_.socketQueue_, [weak = socket_.weak_from_this()] {
            if (auto self = weak.lock()) self->writer_.doWriteTimeout();
        });
    }
    writeDeadline_->set(timeout);
}

// ----- The write step -----

void AsyncSocketWriter::doWriteData() {
    // A step that completes a write dequeues the next one, which calls back into here. The nested
    // call only leaves a note and the outer loop runs the step again, so a long queue of small
    // writes does not deepen the stack.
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

void AsyncSocketWriter::writeStep() {
    if (!currentWrite_ || writesPaused_) {
        // Nothing to write: stop the source firing for the room there is.
        if (canAcceptBytes_) suspendWriteSource();
        return;
    }
    // The source's event sets canAcceptBytes_ and comes back here, so nothing is lost by
    // returning.
    if (!canAcceptBytes_) {
        resumeWriteSource();
        return;
    }
    AsyncSocketTLS& tls = socket_.tls_;
    // The current write is the TLS marker here and has no bytes of its own; room on the descriptor
    // serves the handshake instead.
    if (tls.isStartingWrite()) {
        if (tls.isHandshaking())
            tls.ssl_continueSSLHandshake();
        else
            suspendWriteSource();  // the write side waits at the TLS marker for the read side
        return;
    }
    auto packet = std::dynamic_pointer_cast<AsyncWritePacket>(currentWrite_);
    if (!packet) return;

    const Bytes& bytes = *packet->buffer;
    bool waiting = false;
    std::optional<NSError> error;
    std::size_t bytesWritten = 0;
    if (tls.isSecure()) {
        tls.writeSSLData(bytes.data() + packet->bytesDone, bytes.size() - packet->bytesDone, &bytesWritten, &waiting,
                         &error);
    } else {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE,
        // which would end the process by default.
        const ssize_t result = ::send(socket_.connectionFD(), bytes.data() + packet->bytesDone,
                                      bytes.size() - packet->bytesDone, MSG_NOSIGNAL);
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
    if (waiting) waitForRoom();

    bool done = false;
    // bytesDone is the offset of the next send. With 100 bytes of which 60 are taken, the next
    // step starts at 60 and offers 40.
    if (bytesWritten > 0) {
        packet->bytesDone += bytesWritten;
        done = packet->bytesDone == bytes.size();
    }

    // A write whose last bytes went out is reported as complete even when an error came with them;
    // the close follows. The final portion gets no partial report: after 60 and then 40 of 100
    // bytes, the delegate hears of 60 and then of completion.
    if (done) {
        completeCurrentWrite();
        if (error)
            socket_.closeWithError(std::move(error));
        else
            maybeDequeueWrite();
        return;
    }
    // The system took only part of the bytes: wait for room for the rest.
    if (!waiting && !error) waitForRoom();
    if (bytesWritten > 0) {
        socket_.notifyDelegate(
            [length = bytesWritten, tag = packet->tag](AsyncSocketDelegate& delegate, AsyncSocket& sock) {
                delegate.socketDidWritePartialDataOfLength(sock, length, tag);
            });
    }
    if (error) socket_.closeWithError(std::move(error));
}

void AsyncSocketWriter::waitForRoom() {
    canAcceptBytes_ = false;
    resumeWriteSource();
}

// ----- Completion -----

void AsyncSocketWriter::completeCurrentWrite() {
    // The tag is copied into the callback because endCurrentWrite drops the packet right after.
    socket_.notifyDelegate(
        [tag = static_cast<AsyncWritePacket&>(*currentWrite_).tag](AsyncSocketDelegate& delegate, AsyncSocket& sock) {
            delegate.socketDidWriteDataWithTag(sock, tag);
        });
    endCurrentWrite();
}

void AsyncSocketWriter::endCurrentWrite() {
    // The timer is shared between writes. Left running, it would fire on the next write, even one
    // with no timeout of its own.
    if (writeDeadline_) writeDeadline_->clear();
    currentWrite_ = nullptr;
}

// ----- Time-outs -----

void AsyncSocketWriter::doWriteTimeout() {
    auto packet = std::dynamic_pointer_cast<AsyncWritePacket>(currentWrite_);
    if (!packet) return;
    // Nothing more is sent until the delegate has answered.
    writesPaused_ = true;
    // The answer returns through the socket queue, where the writer's state may be touched. With
    // nobody to ask, an extension of 0 takes the closing path at once.
    const bool asked = socket_.notifyDelegate(
        [packet, tag = packet->tag, elapsed = packet->timeout, bytesDone = packet->bytesDone](AsyncSocketDelegate& delegate,
                                                                                             AsyncSocket& sock) {
            const double extension = delegate.socketShouldTimeoutWriteWithTag(sock, tag, elapsed, bytesDone);
            sock.socketQueue_->async([self = sock.shared_from_this(), packet, extension] {
                self->writer_.doWriteTimeoutWithExtension(packet, extension);
            });
        });
    if (!asked) doWriteTimeoutWithExtension(packet, 0);
}

void AsyncSocketWriter::doWriteTimeoutWithExtension(const std::shared_ptr<AsyncWritePacket>& packet,
                                                    double timeoutExtension) {
    // The answer is for that write only; it may have ended meanwhile.
    if (!packet || currentWrite_ != packet) return;
    // Zero, negative, NaN and infinite answers all close the socket. The timer is set to the
    // extension alone, while the packet's timeout gathers the total for the next question: 10
    // seconds extended by 5 waits 5 more, then reports 15 elapsed.
    if (timeoutExtension > 0 && std::isfinite(timeoutExtension)) {
        packet->timeout += timeoutExtension;
        if (writeDeadline_) writeDeadline_->set(timeoutExtension);
        writesPaused_ = false;
        doWriteData();
    } else {
        socket_.closeWithError(AsyncSocketErrors::writeTimeoutError());
    }
}

// ----- The source -----

void AsyncSocketWriter::setupWriteSource(int socketFD) {
    writeSource_ = DispatchSource::write(socketFD, socket_.socketQueue_);
    writeSource_->setEventHandler([weak = socket_.weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->writer_.canAcceptBytes_ = true;
        self->writer_.doWriteData();
    });
    // Left suspended until a write needs it.
    canAcceptBytes_ = true;
    writeSourceSuspended_ = true;
}

// The flag keeps suspend and resume strictly paired, so repeated calls from the write step do
// nothing.
void AsyncSocketWriter::suspendWriteSource() {
    if (!writeSource_ || writeSourceSuspended_) return;
    writeSource_->suspend();
    writeSourceSuspended_ = true;
}

void AsyncSocketWriter::resumeWriteSource() {
    if (!writeSource_ || !writeSourceSuspended_) return;
    writeSource_->resume();
    writeSourceSuspended_ = false;
}

// ----- Closing -----

void AsyncSocketWriter::dropRequests() {
    if (currentWrite_) endCurrentWrite();
    writeQueue_.clear();
    // Its timer goes with it, here on the socket queue where it fires.
    writeDeadline_.reset();
}

// With the source gone and canAcceptBytes_ false, a late write step sends nothing:
// resumeWriteSource returns at its null check.
void AsyncSocketWriter::closeSource() {
    if (writeSource_) {
        writeSource_->cancel();
        writeSource_ = nullptr;
    }
    canAcceptBytes_ = false;
    writeSourceSuspended_ = false;
    writesPaused_ = false;
}
