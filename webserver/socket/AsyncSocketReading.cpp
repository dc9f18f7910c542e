// Reading: the read requests, the read step that moves bytes from the connection into the
// current read (directly, or through the pre-buffer), time-outs and the end of the stream.

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <poll.h>
#include <unistd.h>

#include "webserver/socket/AsyncReadPacket.h"
#include "webserver/socket/AsyncSocket.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/AsyncSpecialPacket.h"
#include "webserver/socket/SSLContext.h"

// ----- Requests -----

void AsyncSocket::readDataWithTimeout(double timeout, long tag) { readDataWithTimeout(timeout, nullptr, 0, 0, tag); }

// The shorter overloads only fill in defaults and pass the request on. A maxLength of 0 means no
// cap, because the read step tests the cap only when it is above 0.
void AsyncSocket::readDataWithTimeout(double timeout, Buffer buffer, std::size_t bufferOffset, long tag) {
    readDataWithTimeout(timeout, std::move(buffer), bufferOffset, 0, tag);
}

// Queues an available-data read. It carries neither a length nor a terminator, so readStep ends it
// with the first step that brings any bytes.
void AsyncSocket::readDataWithTimeout(double timeout, Buffer buffer, std::size_t bufferOffset, std::size_t maxLength,
                                      long tag) {
    // The offset may equal the buffer's size, which appends, but not exceed it. Without a buffer
    // only 0 passes. A refused request queues nothing, so the delegate hears nothing about it.
    if (bufferOffset > (buffer ? buffer->size() : 0)) return;
    queueRead(std::make_shared<AsyncReadPacket>(std::move(buffer), bufferOffset, maxLength, timeout, 0, std::nullopt, tag));
}

void AsyncSocket::readDataToLength(std::size_t length, double withTimeout, long tag) {
    readDataToLength(length, withTimeout, nullptr, 0, tag);
}

// Queues a read of exactly length bytes. It needs no cap, since readStep completes it when
// bytesDone equals readLength.
void AsyncSocket::readDataToLength(std::size_t length, double withTimeout, Buffer buffer, std::size_t bufferOffset,
                                   long tag) {
    // readStep tells the kinds of read apart by readLength > 0, so a length of 0 would be taken
    // for an available-data read.
    if (length == 0) return;
    if (bufferOffset > (buffer ? buffer->size() : 0)) return;
    queueRead(std::make_shared<AsyncReadPacket>(std::move(buffer), bufferOffset, 0, withTimeout, length, std::nullopt, tag));
}

void AsyncSocket::readDataToData(Bytes data, double withTimeout, long tag) {
    readDataToData(std::move(data), withTimeout, nullptr, 0, 0, tag);
}

void AsyncSocket::readDataToData(Bytes data, double withTimeout, Buffer buffer, std::size_t bufferOffset, long tag) {
    readDataToData(std::move(data), withTimeout, std::move(buffer), bufferOffset, 0, tag);
}

void AsyncSocket::readDataToData(Bytes data, double withTimeout, std::size_t maxLength, long tag) {
    readDataToData(std::move(data), withTimeout, nullptr, 0, maxLength, tag);
}

// Queues a read that ends with the given terminator, which belongs to the bytes delivered. If
// maxLength is reached before the terminator is found, readStep closes the socket with the
// maxed-out error.
void AsyncSocket::readDataToData(Bytes data, double withTimeout, Buffer buffer, std::size_t bufferOffset,
                                 std::size_t maxLength, long tag) {
    if (data.empty()) return;
    if (bufferOffset > (buffer ? buffer->size() : 0)) return;
    // A cap shorter than the terminator could never be met: with a 4-byte terminator, 3 is refused
    // and 4 is the smallest cap accepted.
    if (maxLength > 0 && maxLength < data.size()) return;
    queueRead(std::make_shared<AsyncReadPacket>(std::move(buffer), bufferOffset, maxLength, withTimeout, 0,
                                                std::move(data), tag));
}

// Hands the packet to the socket queue, where the read queue and the current read are used.
void AsyncSocket::queueRead(std::shared_ptr<AsyncReadPacket> packet) {
    onSocketQueueAsync([this, packet = std::move(packet)] {
        // Tested when the block runs, not when the caller asked, so a request that arrives after
        // reads were forbidden is dropped without a callback.
        if (!(flags_ & Flag::started) || (flags_ & Flag::readsWritesForbidden)) return;
        readQueue_.push_back(packet);
        maybeDequeueRead();
    });
}

// Reports on the read under way. 300 bytes done of 1200 give 0.25; a read without a fixed length
// gives 1.0 with a total of 0. With no read, or with the TLS marker current, the result is NaN and
// the outputs are 0.
float AsyncSocket::progressOfReadReturningTag(long* tagPtr, std::uint64_t* donePtr, std::uint64_t* totalPtr) {
    float result = std::numeric_limits<float>::quiet_NaN();
    // Must run synchronously: the block writes to this function's locals and to the caller's
    // pointers.
    onSocketQueueSync([&] {
        auto packet = std::dynamic_pointer_cast<AsyncReadPacket>(currentRead_);
        if (tagPtr) *tagPtr = packet ? packet->tag : 0;
        if (donePtr) *donePtr = packet ? packet->bytesDone : 0;
        if (totalPtr) *totalPtr = packet ? packet->readLength : 0;
        if (packet)
            result = packet->readLength > 0 ? float(packet->bytesDone) / float(packet->readLength) : 1.0f;
    });
    return result;
}

// ----- Dequeuing -----

void AsyncSocket::maybeDequeueRead() {
    ASYNC_SOCKET_CHECK(isOnSocketQueue(), "Must be dispatched on socketQueue");
    // One request at a time, so callers may ask at any moment: the call does nothing while a read
    // is under way or before the connection is made.
    if (currentRead_ || !(flags_ & Flag::connected)) return;
    if (!readQueue_.empty()) {
        currentRead_ = std::move(readQueue_.front());
        readQueue_.pop_front();
        // The marker becomes the current read like any request and so holds back the reads queued
        // behind it until the upgrade is over.
        if (std::dynamic_pointer_cast<AsyncSpecialPacket>(currentRead_)) {
            flags_ |= Flag::startingReadTLS;
            maybeStartTLS();
        } else {
            // The deadline is set before the step, because the step may complete the read at once
            // and endCurrentRead then clears it. In the other order a finished read would leave
            // its deadline running. The cast holds because the marker was ruled out above.
            setupReadTimerWithTimeout(static_cast<AsyncReadPacket&>(*currentRead_).timeout);
            doReadData();
        }
    } else if (flags_ & Flag::disconnectAfterReads) {
        // With only the after-reads flag set, an empty read queue is enough to close. With both
        // flags set, the write queue and the current write must be finished too.
        if (!(flags_ & Flag::disconnectAfterWrites) || (writeQueue_.empty() && !currentWrite_))
            closeWithError(std::nullopt);
    } else if (flags_ & Flag::secure) {
        // Nobody reads: what the session has decrypted waits in the pre-buffer, and the source
        // keeps watching so that the end of the connection is noticed.
        flushSSLBuffers();
        // When bytes are held, the source is left as it is until a read takes them.
        if (preBuffer_.availableBytes() == 0) resumeReadSource();
    }
}

void AsyncSocket::setupReadTimerWithTimeout(double timeout) {
    // A negative time-out means the read may wait for ever.
    if (timeout < 0) return;
    if (!readDeadline_) {
        // One deadline object serves successive reads. It holds the socket weakly, so a pending
        // deadline does not keep a released socket alive.
        readDeadline_ = std::make_unique<AsyncSocketDeadline>(socketQueue_, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->doReadTimeout();
        });
    }
    readDeadline_->set(timeout);
}

// ----- The read step -----

void AsyncSocket::doReadData() {
    // Reached again from inside a step when completeCurrentRead is followed by maybeDequeueRead,
    // which starts the next request. The flag makes the loop below run that request's step after
    // the present one returns.
    if (inReadStep_) {
        readStepAgain_ = true;
        return;
    }
    // Resets the flag however the function is left, an exception included; otherwise later calls
    // would only set readStepAgain_ and reading would stop.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{inReadStep_};
    inReadStep_ = true;
    do {
        // Cleared before the step, so that a request made during it is kept for the loop's test.
        readStepAgain_ = false;
        readStep();
    } while (readStepAgain_);
}

void AsyncSocket::readStep() {
    // Null for the TLS marker as well as for no request, which is why currentRead_ is tested
    // separately below.
    auto packet = std::dynamic_pointer_cast<AsyncReadPacket>(currentRead_);
    if (!currentRead_ || (flags_ & Flag::readsPaused)) {
        if (flags_ & Flag::secure) flushSSLBuffers();
        // Nobody reads yet: stop the source firing for the bytes that wait.
        if (socketFDBytesAvailable_ > 0) suspendReadSource();
        return;
    }
    // Through TLS, what the session holds counts too: encrypted bytes, so an upper bound.
    const std::size_t estimatedBytesAvailable = std::size_t(this->estimatedBytesAvailable());
    const bool hasBytesAvailable = estimatedBytesAvailable > 0;
    // Nothing to work with anywhere: let the source report the next bytes and try again then.
    if (!hasBytesAvailable && preBuffer_.availableBytes() == 0) {
        resumeReadSource();
        return;
    }
    if (flags_ & Flag::startingReadTLS) {
        // The handshake can use the new bytes only when both queues have reached the marker and
        // the session exists.
        if ((flags_ & Flag::startingWriteTLS) && sslContext_)
            ssl_continueSSLHandshake();
        else
            suspendReadSource();  // the read side waits at the TLS marker for the write side
        return;
    }
    if (!packet) return;

    bool done = false;
    std::optional<NSError> error;
    // Once the end was seen, the descriptor is not read again. The pre-buffer is still served, and
    // the step ends in doReadEOF again.
    bool socketEOF = flags_ & Flag::readEOF;
    bool waiting = false;
    bool sessionMayHoldMore = false;
    std::size_t totalBytesReadForCurrentRead = 0;

    // Bytes waiting in the pre-buffer go first.
    if (preBuffer_.availableBytes() > 0) {
        std::size_t bytesToCopy;
        // For a terminator read the pre-buffer is searched, and done is set if the terminator is
        // found. Other reads take an amount bounded by what is held.
        if (packet->term)
            bytesToCopy = packet->readLengthForTermWithPreBuffer(preBuffer_, &done);
        else
            bytesToCopy = packet->readLengthForNonTermWithHint(preBuffer_.availableBytes());
        // Room is made before the destination address is worked out, since growing the buffer can
        // move its storage.
        packet->ensureCapacityForAdditionalDataOfLength(bytesToCopy);
        std::memcpy(packet->buffer->data() + packet->startOffset + packet->bytesDone, preBuffer_.readBuffer(),
                    bytesToCopy);
        preBuffer_.didRead(bytesToCopy);
        packet->bytesDone += bytesToCopy;
        totalBytesReadForCurrentRead += bytesToCopy;

        // A length read may be met only in part here: with 100 wanted, 60 done and 30 copied, it
        // stands at 90 and goes on to the connection.
        if (packet->readLength > 0) {
            done = packet->bytesDone == packet->readLength;
        } else if (packet->term) {
            if (!done && packet->maxLength > 0 && packet->bytesDone >= packet->maxLength)
                error = AsyncSocketErrors::readMaxedOutError();
        } else {
            // Below its cap, the read still tries the connection for more in this same step; the
            // check near the end completes it in either case.
            done = packet->maxLength > 0 && packet->bytesDone == packet->maxLength;
        }
    }

    // Then the connection.
    if (!done && !error && !socketEOF && hasBytesAvailable) {
        // Bytes taken from the connection are newer than those in the pre-buffer, so reading past
        // a pre-buffer that still holds some would put the stream out of order.
        ASYNC_SOCKET_CHECK(preBuffer_.availableBytes() == 0, "Invalid logic");
        bool readIntoPreBuffer = false;
        std::size_t bytesToRead;
        if (packet->term)
            bytesToRead = packet->readLengthForTermWithHint(estimatedBytesAvailable, &readIntoPreBuffer);
        else
            bytesToRead = packet->readLengthForNonTermWithHint(estimatedBytesAvailable);

        std::uint8_t* buffer;
        // A terminator read may fetch more than it turns out to need. Going through the pre-buffer
        // leaves the surplus there for the next read.
        if (readIntoPreBuffer) {
            preBuffer_.ensureCapacityForWrite(bytesToRead);
            buffer = preBuffer_.writeBuffer();
        } else {
            packet->ensureCapacityForAdditionalDataOfLength(bytesToRead);
            buffer = packet->buffer->data() + packet->startOffset + packet->bytesDone;
        }

        // A descriptor of -1 is not in use; the IPv4 one is taken if it is set.
        const int socketFD = socket4FD_ != -1 ? socket4FD_ : socket6FD_;
        std::size_t bytesRead = 0;
        if (flags_ & Flag::secure) {
            readSSLData(buffer, bytesToRead, &bytesRead, &waiting, &socketEOF, &error);
            // The target filled up: the session may hold more than it took.
            sessionMayHoldMore = !waiting && !socketEOF && !error;
        } else if (const ssize_t result = ::read(socketFD, buffer, bytesToRead); result < 0) {
            // The count of readable bytes was out of date. This is no failure: the source is
            // resumed and the read waits.
            if (errno == EWOULDBLOCK || errno == EAGAIN)
                waiting = true;
            else
                error = AsyncSocketErrors::errnoErrorWithReason("Error in read() function");
            socketFDBytesAvailable_ = 0;
        } else if (result == 0) {
            // A read that returns 0 marks the orderly end of the peer's stream.
            socketEOF = true;
            socketFDBytesAvailable_ = 0;
        } else {
            bytesRead = std::size_t(result);
            // A short read means that the descriptor was emptied. With 5000 reported, reading all
            // of a 2000-byte request leaves 3000, while getting only 1500 of those 2000 sets the
            // count to 0.
            if (bytesRead < bytesToRead || socketFDBytesAvailable_ <= bytesRead)
                socketFDBytesAvailable_ = 0;
            else
                socketFDBytesAvailable_ -= bytesRead;
            if (socketFDBytesAvailable_ == 0) waiting = true;
        }

        if (bytesRead > 0) {
            if (packet->readLength > 0) {
                // Only the terminator branch above can choose the pre-buffer, so here the bytes
                // already lie in the packet.
                ASYNC_SOCKET_CHECK(!readIntoPreBuffer, "Invalid logic");
                packet->bytesDone += bytesRead;
                totalBytesReadForCurrentRead += bytesRead;
                done = packet->bytesDone == packet->readLength;
            } else if (packet->term) {
                if (readIntoPreBuffer) {
                    // The new bytes must be counted in before the search, which looks only at what
                    // the pre-buffer holds. Those past the terminator stay there.
                    preBuffer_.didWrite(bytesRead);
                    const std::size_t bytesToCopy = packet->readLengthForTermWithPreBuffer(preBuffer_, &done);
                    packet->ensureCapacityForAdditionalDataOfLength(bytesToCopy);
                    std::memcpy(packet->buffer->data() + packet->startOffset + packet->bytesDone,
                                preBuffer_.readBuffer(), bytesToCopy);
                    preBuffer_.didRead(bytesToCopy);
                    packet->bytesDone += bytesToCopy;
                    totalBytesReadForCurrentRead += bytesToCopy;
                } else {
                    // The result is the number of bytes after the terminator: 0 when it ends the
                    // data exactly, negative when it was not found. bytesDone is raised only
                    // afterwards, so during the search it still marks where the new bytes begin.
                    const ssize_t overflow = packet->searchForTermAfterPreBuffering(ssize_t(bytesRead));
                    if (overflow == 0) {
                        packet->bytesDone += bytesRead;
                        totalBytesReadForCurrentRead += bytesRead;
                        done = true;
                    } else if (overflow > 0) {
                        // The bytes past the terminator start the next read.
                        const std::size_t underflow = bytesRead - std::size_t(overflow);
                        // With 100 bytes read and an overflow of 30, underflow is 70: the last 30
                        // go to the pre-buffer and the read grows by 70. completeCurrentRead later
                        // cuts the copied tail off the packet's buffer or leaves it outside the
                        // span delivered.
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
                // Tested after the search, so a terminator that ends exactly at the cap completes
                // the read instead of failing it.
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
        // This clears currentRead_; the local packet keeps the request alive for the rest of the
        // step.
        completeCurrentRead();
        // After the end of the stream the next request starts only if held bytes could serve it.
        // Otherwise doReadEOF below decides first what becomes of the socket.
        if (!error && (!socketEOF || preBuffer_.availableBytes() > 0)) maybeDequeueRead();
    } else if (totalBytesReadForCurrentRead > 0 && (packet->readLength > 0 || packet->term)) {
        // Partial progress is reported for length and terminator reads only, since an
        // available-data read is done as soon as it has bytes. Length and tag are copied, so the
        // report does not depend on how the packet changes later.
        notifyDelegate([length = totalBytesReadForCurrentRead, tag = packet->tag](AsyncSocketDelegate& delegate,
                                                                                  AsyncSocket& sock) {
            delegate.socketDidReadPartialDataOfLength(sock, length, tag);
        });
    }

    // An error outranks the end of the stream, and both outrank waiting. Completed data was handed
    // to notifyDelegate above, before any closing begins.
    if (error)
        closeWithError(std::move(error));
    else if (socketEOF)
        doReadEOF();
    else if (waiting)
        resumeReadSource();
    else if (sessionMayHoldMore && !done)
        readStepAgain_ = true;
}

// ----- Completion -----

void AsyncSocket::completeCurrentRead() {
    // Called only from readStep with a read packet current, so the cast needs no test.
    auto packet = std::static_pointer_cast<AsyncReadPacket>(currentRead_);
    // A buffer of the packet's own is cut to the bytes read. For a caller's buffer of 10 bytes
    // that grew to 20, a read of 4 at offset 0 leaves max(10, 4) = 10, and a read of 8 at offset
    // 10 leaves max(10, 18) = 18.
    if (packet->bufferOwner) {
        packet->buffer->resize(packet->bytesDone);
    } else if (packet->buffer->size() > packet->originalBufferLength) {
        // Cut back what the read lengthened beyond its bytes, never below the caller's length.
        packet->buffer->resize(std::max(packet->originalBufferLength, packet->startOffset + packet->bytesDone));
    }
    // The closure shares ownership of the packet, so the span stays valid although endCurrentRead
    // lets go of it next.
    notifyDelegate([packet](AsyncSocketDelegate& delegate, AsyncSocket& sock) {
        delegate.socketDidReadData(
            sock, std::span<const std::uint8_t>(packet->buffer->data() + packet->startOffset, packet->bytesDone),
            packet->tag);
    });
    endCurrentRead();
}

// Ends a read or the TLS marker. The deadline is cleared with it, so that it cannot strike the
// request that comes next.
void AsyncSocket::endCurrentRead() {
    if (readDeadline_) readDeadline_->clear();
    currentRead_ = nullptr;
}

// ----- Time-outs -----

void AsyncSocket::doReadTimeout() {
    auto packet = std::dynamic_pointer_cast<AsyncReadPacket>(currentRead_);
    // The current request may have ended, or be the TLS marker, by the time the deadline runs.
    if (!packet) return;
    // Nothing more is read until the delegate has answered.
    flags_ |= Flag::readsPaused;
    auto delegate = delegate_.lock();
    // The delegate is asked on its own queue and the answer comes back to the socket queue; the
    // closures keep the socket, the delegate and the packet alive in between. Without a delegate
    // or its queue the extension is 0, which closes the socket.
    if (delegateQueue_ && delegate) {
        delegateQueue_->async([self = shared_from_this(), delegate, packet, tag = packet->tag,
                               elapsed = packet->timeout, bytesDone = packet->bytesDone] {
            const double extension = delegate->socketShouldTimeoutReadWithTag(*self, tag, elapsed, bytesDone);
            self->socketQueue_->async([self, packet, extension] { self->doReadTimeoutWithExtension(packet, extension); });
        });
    } else {
        doReadTimeoutWithExtension(packet, 0);
    }
}

void AsyncSocket::doReadTimeoutWithExtension(const std::shared_ptr<AsyncReadPacket>& packet, double timeoutExtension) {
    // The answer is for that read only; it may have ended meanwhile.
    if (!packet || currentRead_ != packet) return;
    // Zero, negative, infinite and NaN answers all refuse the extension.
    if (timeoutExtension > 0 && std::isfinite(timeoutExtension)) {
        // The packet keeps the sum and the deadline gets only the addition: a 30-second read
        // extended by 10 waits 10 more, and the delegate is next told that 40 have elapsed.
        packet->timeout += timeoutExtension;
        if (readDeadline_) readDeadline_->set(timeoutExtension);
        flags_ &= ~Flag::readsPaused;
        // Bytes may have arrived during the pause, when readStep suspends the source instead of
        // reading, so a step must be run here to take them up.
        doReadData();
    } else {
        closeWithError(AsyncSocketErrors::readTimeoutError());
    }
}

// ----- End of the stream -----

void AsyncSocket::doReadEOF() {
    flags_ |= Flag::readEOF;
    // Compared with the count after the flush, to learn whether the session gave up more bytes
    // that a waiting read can use.
    const std::size_t heldBefore = preBuffer_.availableBytes();
    if (flags_ & Flag::secure) flushSSLBuffers();
    const bool decryptedMore = preBuffer_.availableBytes() > heldBefore;
    bool shouldDisconnect = false;
    std::optional<NSError> error;
    if ((flags_ & Flag::startingReadTLS) || (flags_ & Flag::startingWriteTLS)) {
        // A TLS upgrade waiting for its handshake can no longer have one.
        shouldDisconnect = true;
        error = AsyncSocketErrors::sslError(-9806);
    } else if (flags_ & Flag::readStreamClosed) {
        shouldDisconnect = false;
    } else if (preBuffer_.availableBytes() > 0) {
        // What is left can still be read.
        shouldDisconnect = false;
    } else if (config_ & Config::allowHalfDuplex) {
        // Still open for writing unless it failed or both ways are shut; a full send buffer
        // (not writable this instant) is no reason to close.
        pollfd descriptor{socket4FD_ != -1 ? socket4FD_ : socket6FD_, POLLOUT, 0};
        // A time-out of 0 makes poll return at once. POLLERR and POLLHUP are reported without
        // being asked for, so testing revents for them is enough.
        if (poll(&descriptor, 1, 0) >= 0 && !(descriptor.revents & (POLLERR | POLLHUP))) {
            // With the flag set, a later call takes the readStreamClosed branch above, so the
            // delegate is told only once.
            flags_ |= Flag::readStreamClosed;
            notifyDelegate([](AsyncSocketDelegate& delegate, AsyncSocket& sock) { delegate.socketDidCloseReadStream(sock); });
        } else {
            shouldDisconnect = true;
        }
    } else {
        shouldDisconnect = true;
    }

    if (shouldDisconnect) {
        // A session that ended other than by the peer's goodbye says how it ended.
        if (!error && sslErrCode_ != 0 && sslErrCode_ != statusCode(SSLStatus::ClosedGraceful))
            error = AsyncSocketErrors::sslError(sslErrCode_);
        // The peer's goodbye, or the end of a plain connection, is reported as an ordinary closed
        // connection.
        closeWithError(error ? std::move(error) : AsyncSocketErrors::connectionClosedError());
    } else {
        // A descriptor at its end stays readable, so a running source would go on firing with
        // nothing to deliver.
        suspendReadSource();
        // Bytes the session still held are readable now, by a read that waits for them.
        if (decryptedMore && currentRead_) doReadData();
    }
}
