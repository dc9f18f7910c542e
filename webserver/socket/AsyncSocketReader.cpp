#include "webserver/socket/AsyncSocketReader.h"

// The read step moves bytes from the connection into the current read, directly or through the
// pre-buffer; then come completion, time-outs and the end of the stream.

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "webserver/socket/AsyncReadPacket.h"
#include "webserver/socket/AsyncSocket.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/AsyncSpecialPacket.h"
#include "webserver/socket/SSLContext.h"

namespace {

// No bytes counted is end of file only when the peer really closed (or the socket failed);
// readiness measured after another read emptied the socket says nothing.
bool peerHasClosed(int socketFD) {
    char probe;
    const ssize_t result = ::recv(socketFD, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    return result == 0 || (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace

float AsyncSocketReader::progressOfReadReturningTag(long* tagPtr, std::uint64_t* donePtr,
                                                    std::uint64_t* totalPtr) const {
    auto packet = std::dynamic_pointer_cast<AsyncReadPacket>(currentRead_);
    if (tagPtr) *tagPtr = packet ? packet->tag : 0;
    if (donePtr) *donePtr = packet ? packet->bytesDone : 0;
    if (totalPtr) *totalPtr = packet ? packet->readLength : 0;
    if (!packet) return std::numeric_limits<float>::quiet_NaN();
    return packet->readLength > 0 ? float(packet->bytesDone) / float(packet->readLength) : 1.0f;
}

// ----- Dequeuing -----

void AsyncSocketReader::maybeDequeueRead() {
    ASYNC_SOCKET_CHECK(socket_.isOnSocketQueue(), "Must be dispatched on socketQueue");
    if (currentRead_ || !(socket_.flags_ & AsyncSocket::Flag::connected)) return;
    if (!readQueue_.empty()) {
        currentRead_ = std::move(readQueue_.front());
        readQueue_.pop_front();
        if (std::dynamic_pointer_cast<AsyncSpecialPacket>(currentRead_)) {
            socket_.tls_.readsReachedMarker();
        } else {
            setupReadTimerWithTimeout(static_cast<AsyncReadPacket&>(*currentRead_).timeout);
            doReadData();
        }
    } else if (socket_.flags_ & AsyncSocket::Flag::disconnectAfterReads) {
        socket_.maybeClose();
    } else if (socket_.tls_.isSecure()) {
        // Nobody reads: what the session has decrypted waits in the pre-buffer, and the source
        // keeps watching so that the end of the connection is noticed.
        socket_.tls_.flushSSLBuffers();
        if (preBuffer_.availableBytes() == 0) resumeReadSource();
    }
}

void AsyncSocketReader::setupReadTimerWithTimeout(double timeout) {
    if (timeout < 0) return;
    if (!readDeadline_) {
        readDeadline_ = std::make_unique<AsyncSocketDeadline>(socket_.socketQueue_, [weak = socket_.weak_from_this()] {
            if (auto self = weak.lock()) self->reader_.doReadTimeout();
        });
    }
    readDeadline_->set(timeout);
}

// ----- The read step -----

void AsyncSocketReader::doReadData() {
    if (inReadStep_) {
        readStepAgain_ = true;
        return;
    }
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{inReadStep_};
    inReadStep_ = true;
    do {
        readStepAgain_ = false;
        readStep();
    } while (readStepAgain_);
}

void AsyncSocketReader::readStep() {
    AsyncSocketTLS& tls = socket_.tls_;
    auto packet = std::dynamic_pointer_cast<AsyncReadPacket>(currentRead_);
    if (!currentRead_ || readsPaused_) {
        if (tls.isSecure()) tls.flushSSLBuffers();
        // Nobody reads yet: stop the source firing for the bytes that wait.
        if (socketFDBytesAvailable_ > 0) suspendReadSource();
        return;
    }
    // Through TLS, what the session holds counts too: encrypted bytes, so an upper bound.
    const std::size_t estimatedBytesAvailable = std::size_t(this->estimatedBytesAvailable());
    const bool hasBytesAvailable = estimatedBytesAvailable > 0;
    if (!hasBytesAvailable && preBuffer_.availableBytes() == 0) {
        resumeReadSource();
        return;
    }
    if (tls.isStartingRead()) {
        if (tls.isHandshaking())
            tls.ssl_continueSSLHandshake();
        else
            suspendReadSource();  // the read side waits at the TLS marker for the write side
        return;
    }
    if (!packet) return;

    bool done = false;
    std::optional<NSError> error;
    bool socketEOF = readEOF_;
    bool waiting = false;
    bool sessionMayHoldMore = false;
    std::size_t totalBytesReadForCurrentRead = 0;

    // Bytes waiting in the pre-buffer go first.
    if (preBuffer_.availableBytes() > 0) {
        std::size_t bytesToCopy;
        if (packet->term)
            bytesToCopy = packet->readLengthForTermWithPreBuffer(preBuffer_, &done);
        else
            bytesToCopy = packet->readLengthForNonTermWithHint(preBuffer_.availableBytes());
        packet->ensureCapacityForAdditionalDataOfLength(bytesToCopy);
        std::memcpy(packet->buffer->data() + packet->startOffset + packet->bytesDone, preBuffer_.readBuffer(),
                    bytesToCopy);
        preBuffer_.didRead(bytesToCopy);
        packet->bytesDone += bytesToCopy;
        totalBytesReadForCurrentRead += bytesToCopy;

        if (packet->readLength > 0) {
            done = packet->bytesDone == packet->readLength;
        } else if (packet->term) {
            if (!done && packet->maxLength > 0 && packet->bytesDone >= packet->maxLength)
                error = AsyncSocketErrors::readMaxedOutError();
        } else {
            done = packet->maxLength > 0 && packet->bytesDone == packet->maxLength;
        }
    }

    // Then the connection.
    if (!done && !error && !socketEOF && hasBytesAvailable) {
        ASYNC_SOCKET_CHECK(preBuffer_.availableBytes() == 0, "Invalid logic");
        bool readIntoPreBuffer = false;
        std::size_t bytesToRead;
        if (packet->term)
            bytesToRead = packet->readLengthForTermWithHint(estimatedBytesAvailable, &readIntoPreBuffer);
        else
            bytesToRead = packet->readLengthForNonTermWithHint(estimatedBytesAvailable);

        std::uint8_t* buffer;
        if (readIntoPreBuffer) {
            preBuffer_.ensureCapacityForWrite(bytesToRead);
            buffer = preBuffer_.writeBuffer();
        } else {
            packet->ensureCapacityForAdditionalDataOfLength(bytesToRead);
            buffer = packet->buffer->data() + packet->startOffset + packet->bytesDone;
        }

        const int socketFD = socket_.connectionFD();
        std::size_t bytesRead = 0;
        if (tls.isSecure()) {
            tls.readSSLData(buffer, bytesToRead, &bytesRead, &waiting, &socketEOF, &error);
            // The target filled up: the session may hold more than it took.
            sessionMayHoldMore = !waiting && !socketEOF && !error;
        } else if (const ssize_t result = ::read(socketFD, buffer, bytesToRead); result < 0) {
            if (errno == EWOULDBLOCK || errno == EAGAIN)
                waiting = true;
            else
                error = AsyncSocketErrors::errnoErrorWithReason("Error in read() function");
            socketFDBytesAvailable_ = 0;
        } else if (result == 0) {
            socketEOF = true;
            socketFDBytesAvailable_ = 0;
        } else {
            bytesRead = std::size_t(result);
            if (bytesRead < bytesToRead || socketFDBytesAvailable_ <= bytesRead)
                socketFDBytesAvailable_ = 0;
            else
                socketFDBytesAvailable_ -= bytesRead;
            if (socketFDBytesAvailable_ == 0) waiting = true;
        }

        if (bytesRead > 0) {
            if (packet->readLength > 0) {
                ASYNC_SOCKET_CHECK(!readIntoPreBuffer, "Invalid logic");
                packet->bytesDone += bytesRead;
                totalBytesReadForCurrentRead += bytesRead;
                done = packet->bytesDone == packet->readLength;
            } else if (packet->term) {
                if (readIntoPreBuffer) {
                    preBuffer_.didWrite(bytesRead);
                    const std::size_t bytesToCopy = packet->readLengthForTermWithPreBuffer(preBuffer_, &done);
                    packet->ensureCapacityForAdditionalDataOfLength(bytesToCopy);
                    std::memcpy(packet->buffer->data() + packet->startOffset + packet->bytesDone,
                                preBuffer_.readBuffer(), bytesToCopy);
                    preBuffer_.didRead(bytesToCopy);
                    packet->bytesDone += bytesToCopy;
                    totalBytesReadForCurrentRead += bytesToCopy;
                } else {
                    const ssize_t overflow = packet->searchForTermAfterPreBuffering(ssize_t(bytesRead));
                    if (overflow == 0) {
                        packet->bytesDone += bytesRead;
                        totalBytesReadForCurrentRead += bytesRead;
                        done = true;
                    } else if (overflow > 0) {
                        // The bytes past the terminator start the next read.
                        const std::size_t underflow = bytesRead - std::size_t(overflow);
                        const std::uint8_t* past =
                            packet->buffer->data() + packet->startOffset + packet->bytesDone + underflow;
                        preBuffer_.ensureCapacityForWrite(std::size_t(overflow));
                        std::memcpy(preBuffer_.writeBuffer(), past, std::size_t(overflow));
                        preBuffer_.didWrite(std::size_t(overflow));
                        packet->bytesDone += underflow;
                        totalBytesReadForCurrentRead += underflow;
                        done = true;
                    } else {
                        packet->bytesDone += bytesRead;
                        totalBytesReadForCurrentRead += bytesRead;
                    }
                }
                if (!done && packet->maxLength > 0 && packet->bytesDone >= packet->maxLength)
                    error = AsyncSocketErrors::readMaxedOutError();
            } else {
                ASYNC_SOCKET_CHECK(!readIntoPreBuffer, "Invalid logic");
                packet->bytesDone += bytesRead;
                totalBytesReadForCurrentRead += bytesRead;
                done = true;
            }
        }
    }

    // An available-data read takes whatever this step brought, even from the pre-buffer alone.
    if (!done && !packet->term && packet->readLength == 0 && totalBytesReadForCurrentRead > 0) done = true;

    if (done) {
        completeCurrentRead();
        if (!error && (!socketEOF || preBuffer_.availableBytes() > 0)) maybeDequeueRead();
    } else if (totalBytesReadForCurrentRead > 0 && (packet->readLength > 0 || packet->term)) {
        socket_.notifyDelegate([length = totalBytesReadForCurrentRead, tag = packet->tag](AsyncSocketDelegate& delegate,
                                                                                          AsyncSocket& sock) {
            delegate.socketDidReadPartialDataOfLength(sock, length, tag);
        });
    }

    if (error)
        socket_.closeWithError(std::move(error));
    else if (socketEOF)
        doReadEOF();
    else if (waiting)
        resumeReadSource();
    else if (sessionMayHoldMore && !done)
        readStepAgain_ = true;
}

// ----- Completion -----

void AsyncSocketReader::completeCurrentRead() {
    auto packet = std::static_pointer_cast<AsyncReadPacket>(currentRead_);
    if (packet->bufferOwner) {
        packet->buffer->resize(packet->bytesDone);
    } else if (packet->buffer->size() > packet->originalBufferLength) {
        // Cut back what the read lengthened beyond its bytes, never below the caller's length.
        packet->buffer->resize(std::max(packet->originalBufferLength, packet->startOffset + packet->bytesDone));
    }
    socket_.notifyDelegate([packet](AsyncSocketDelegate& delegate, AsyncSocket& sock) {
        delegate.socketDidReadData(
            sock, std::span<const std::uint8_t>(packet->buffer->data() + packet->startOffset, packet->bytesDone),
            packet->tag);
    });
    endCurrentRead();
}

void AsyncSocketReader::endCurrentRead() {
    if (readDeadline_) readDeadline_->clear();
    currentRead_ = nullptr;
}

// ----- Time-outs -----

void AsyncSocketReader::doReadTimeout() {
    auto packet = std::dynamic_pointer_cast<AsyncReadPacket>(currentRead_);
    if (!packet) return;
    // Nothing more is read until the delegate has answered.
    readsPaused_ = true;
    const bool asked = socket_.notifyDelegate(
        [packet, tag = packet->tag, elapsed = packet->timeout, bytesDone = packet->bytesDone](AsyncSocketDelegate& delegate,
                                                                                             AsyncSocket& sock) {
            const double extension = delegate.socketShouldTimeoutReadWithTag(sock, tag, elapsed, bytesDone);
            sock.socketQueue_->async([self = sock.shared_from_this(), packet, extension] {
                self->reader_.doReadTimeoutWithExtension(packet, extension);
            });
        });
    if (!asked) doReadTimeoutWithExtension(packet, 0);
}

void AsyncSocketReader::doReadTimeoutWithExtension(const std::shared_ptr<AsyncReadPacket>& packet,
                                                   double timeoutExtension) {
    // The answer is for that read only; it may have ended meanwhile.
    if (!packet || currentRead_ != packet) return;
    if (timeoutExtension > 0 && std::isfinite(timeoutExtension)) {
        packet->timeout += timeoutExtension;
        if (readDeadline_) readDeadline_->set(timeoutExtension);
        readsPaused_ = false;
        doReadData();
    } else {
        socket_.closeWithError(AsyncSocketErrors::readTimeoutError());
    }
}

// ----- End of the stream -----

void AsyncSocketReader::doReadEOF() {
    AsyncSocketTLS& tls = socket_.tls_;
    readEOF_ = true;
    const std::size_t heldBefore = preBuffer_.availableBytes();
    if (tls.isSecure()) tls.flushSSLBuffers();
    const bool decryptedMore = preBuffer_.availableBytes() > heldBefore;
    bool shouldDisconnect = false;
    std::optional<NSError> error;
    if (tls.isStartingRead() || tls.isStartingWrite()) {
        // A TLS upgrade waiting for its handshake can no longer have one.
        shouldDisconnect = true;
        error = AsyncSocketErrors::sslError(-9806);
    } else if (readStreamClosed_) {
        shouldDisconnect = false;
    } else if (preBuffer_.availableBytes() > 0) {
        // What is left can still be read.
        shouldDisconnect = false;
    } else if (socket_.config_ & AsyncSocket::Config::allowHalfDuplex) {
        // Still open for writing unless it failed or both ways are shut; a full send buffer
        // (not writable this instant) is no reason to close.
        pollfd descriptor{socket_.connectionFD(), POLLOUT, 0};
        if (poll(&descriptor, 1, 0) >= 0 && !(descriptor.revents & (POLLERR | POLLHUP))) {
            readStreamClosed_ = true;
            socket_.notifyDelegate(
                [](AsyncSocketDelegate& delegate, AsyncSocket& sock) { delegate.socketDidCloseReadStream(sock); });
        } else {
            shouldDisconnect = true;
        }
    } else {
        shouldDisconnect = true;
    }

    if (shouldDisconnect) {
        // A session that ended other than by the peer's goodbye says how it ended.
        if (!error) error = tls.streamEndError();
        socket_.closeWithError(error ? std::move(error) : AsyncSocketErrors::connectionClosedError());
    } else {
        suspendReadSource();
        // Bytes the session still held are readable now, by a read that waits for them.
        if (decryptedMore && currentRead_) doReadData();
    }
}

// ----- The source -----

void AsyncSocketReader::setupReadSource(int socketFD) {
    readSource_ = DispatchSource::read(socketFD, socket_.socketQueue_);
    readSource_->setEventHandler([weak = socket_.weak_from_this(), source = readSource_.get(), socketFD] {
        auto self = weak.lock();
        if (!self) return;
        AsyncSocketReader& reader = self->reader_;
        reader.socketFDBytesAvailable_ = source->data();
        if (reader.socketFDBytesAvailable_ > 0)
            reader.doReadData();
        else if (peerHasClosed(socketFD))
            reader.doReadEOF();
        // Else the readiness was stale: a read queued since took the bytes it announced.
    });
    socketFDBytesAvailable_ = 0;
    readSourceSuspended_ = false;
    readSource_->resume();
}

void AsyncSocketReader::suspendReadSource() {
    if (!readSource_ || readSourceSuspended_) return;
    readSource_->suspend();
    readSourceSuspended_ = true;
}

void AsyncSocketReader::resumeReadSource() {
    if (!readSource_ || !readSourceSuspended_) return;
    readSource_->resume();
    readSourceSuspended_ = false;
}

std::uint64_t AsyncSocketReader::estimatedBytesAvailable() const {
    return socketFDBytesAvailable_ + socket_.tls_.bytesHeld();
}

// ----- Closing -----

void AsyncSocketReader::dropRequests() {
    if (currentRead_) endCurrentRead();
    readQueue_.clear();
    // Its timer goes with it, here on the socket queue where it fires.
    readDeadline_.reset();
    preBuffer_.reset();
}

void AsyncSocketReader::closeSource() {
    if (readSource_) {
        readSource_->cancel();
        readSource_ = nullptr;
    }
    socketFDBytesAvailable_ = 0;
    readSourceSuspended_ = false;
    readsPaused_ = false;
    readEOF_ = false;
    readStreamClosed_ = false;
}
