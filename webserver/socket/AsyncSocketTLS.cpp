/*
 * Upgrades a connection to TLS and then carries its traffic through the session. One marker goes
 * into both request queues, and when reads and writes have each reached it, the settings choose
 * one of two set-ups, which share the same handshake. The session never touches the descriptor
 * itself: it calls back into the read and write functions here, which use the reader's count of
 * readable bytes and the writer's readiness. Once the handshake is done, the read and write steps
 * go through readSSLData and writeSSLData. Everything runs on the socket queue.
 */
#include "webserver/socket/AsyncSocketTLS.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "webserver/socket/AsyncSocket.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/AsyncSpecialPacket.h"
#include "webserver/socket/SSLContext.h"

namespace {

// Only the starting size: ensureCapacityForWrite is called before each larger write.
constexpr std::size_t sslPreBufferCapacity = 4096;

}  // namespace

AsyncSocketTLS::AsyncSocketTLS(AsyncSocket& socket) : socket_(socket) {}

AsyncSocketTLS::~AsyncSocketTLS() = default;

// ----- Queuing the upgrade -----

void AsyncSocketTLS::queueUpgrade(const std::shared_ptr<AsyncSpecialPacket>& marker) {
    // The same object goes into both queues, which lets maybeStartTLS check by identity that the
    // two sides stand at the same upgrade.
    socket_.reader_.append(marker);
    socket_.writer_.append(marker);
    // Set before dequeuing, since with both queues idle the calls below can already start the
    // upgrade.
    tlsQueued_ = true;
    socket_.reader_.maybeDequeueRead();
    socket_.writer_.maybeDequeueWrite();
}

// Called for one of the two sides; whichever arrives second starts the upgrade. Requests queued
// before the marker are thus finished unencrypted, in both directions.
void AsyncSocketTLS::readsReachedMarker() {
    startingReadTLS_ = true;
    maybeStartTLS();
}

void AsyncSocketTLS::writesReachedMarker() {
    startingWriteTLS_ = true;
    maybeStartTLS();
}

void AsyncSocketTLS::maybeStartTLS() {
    // Starting with one side still busy would mix plain bytes of an earlier request with the
    // handshake.
    if (!startingReadTLS_ || !startingWriteTLS_) return;
    auto marker = std::dynamic_pointer_cast<AsyncSpecialPacket>(socket_.reader_.currentRead());
    ASYNC_SOCKET_CHECK(marker, "Invalid read packet for startTLS");
    ASYNC_SOCKET_CHECK(socket_.writer_.currentWrite() == socket_.reader_.currentRead(),
                       "Invalid write packet for startTLS");
    if (areTLSSettingsRelaxed(marker->tlsSettings))
        cf_startTLS();
    else
        ssl_startTLS();
}

// ----- Setting up the session -----

void AsyncSocketTLS::ssl_startTLS() {
    // Held here: closing drops the current packets, and the settings with them.
    const auto marker = std::static_pointer_cast<AsyncSpecialPacket>(socket_.reader_.currentRead());
    const Dictionary& settings = marker->tlsSettings;
    const bool isServer = isTLSSettingYes(settings, kCFStreamSSLIsServer);

    sslContext_ = SSLContext::create(isServer ? SSLProtocolSide::Server : SSLProtocolSide::Client);
    if (!sslContext_) {
        socket_.closeWithError(AsyncSocketErrors::otherError("Error in SSLCreateContext"));
        return;
    }
    if (sslContext_->setIOFuncs(&SSLReadFunction, &SSLWriteFunction) != SSLStatus::Success) {
        socket_.closeWithError(AsyncSocketErrors::otherError("Error in SSLSetIOFuncs"));
        return;
    }
    // Both functions cast the connection pointer back to AsyncSocketTLS, so exactly this type must
    // be passed, and the object must outlive the session.
    if (sslContext_->setConnection(this) != SSLStatus::Success) {
        socket_.closeWithError(AsyncSocketErrors::otherError("Error in SSLSetConnection"));
        return;
    }
    // Null means that the settings were applied. Otherwise the text is either the name of a
    // relaxation key or a message that can be passed on as it is.
    if (const char* failure = applyTLSSettings(*sslContext_, settings, false)) {
        // A relaxation key this engine cannot honour is a configuration error, not a crash.
        if (isTLSRelaxationKey(failure))
            socket_.closeWithError(AsyncSocketErrors::otherError(
                std::string("Security option unavailable via SecureTransport in iOS - ") + failure));
        else
            socket_.closeWithError(AsyncSocketErrors::otherError(failure));
        return;
    }

    // Bytes that arrived before the marker was reached are the start of the peer's handshake.
    sslPreBuffer_ = std::make_unique<AsyncSocketPreBuffer>(sslPreBufferCapacity);
    // The bytes are moved, not just copied. Left in the reader's pre-buffer, they would be missing
    // from the handshake and would later be handed to a read as if they were decrypted data.
    AsyncSocketPreBuffer& preBuffer = socket_.reader_.preBuffer();
    const std::size_t preBufferLength = preBuffer.availableBytes();
    if (preBufferLength > 0) {
        sslPreBuffer_->ensureCapacityForWrite(preBufferLength);
        std::memcpy(sslPreBuffer_->writeBuffer(), preBuffer.readBuffer(), preBufferLength);
        preBuffer.didRead(preBufferLength);
        sslPreBuffer_->didWrite(preBufferLength);
    }
    sslErrCode_ = 0;
    sslWriteCachedLength_ = 0;
    // Tried at once, without waiting for a read event: a client has to speak first, and a server
    // may already hold the peer's opening bytes from the move above.
    ssl_continueSSLHandshake();
}

// The relaxed engine takes the steps of the platform's stream pair; the stream pair itself
// changes nothing here (AsyncSocketStreamPair.h), and the session reads and writes through the
// socket like the strict one.
void AsyncSocketTLS::cf_startTLS() {
    const auto marker = std::static_pointer_cast<AsyncSpecialPacket>(socket_.reader_.currentRead());
    const Dictionary& settings = marker->tlsSettings;
    // This set-up does not move early bytes into the session's buffer as ssl_startTLS does, so it
    // refuses to start when there are some.
    if (socket_.reader_.preBuffer().availableBytes() > 0) {
        socket_.closeWithError(
            AsyncSocketErrors::otherError("Invalid TLS transition. Handshake has already been read from socket."));
        return;
    }
    cfStreamTLS_ = true;
    AsyncSocketStreams& streams = socket_.streams_;
    if (!streams.createReadAndWriteStream()) {
        socket_.closeWithError(AsyncSocketErrors::otherError("Error in CFStreamCreatePairWithSocket"));
        return;
    }
    if (!streams.setClient(true)) {
        socket_.closeWithError(AsyncSocketErrors::otherError("Error in CFStreamSetClient"));
        return;
    }
    if (!streams.addStreamsToRunLoop()) {
        socket_.closeWithError(AsyncSocketErrors::otherError("Error in CFStreamScheduleWithRunLoop"));
        return;
    }
    sslContext_ = SSLContext::create(isTLSSettingYes(settings, kCFStreamSSLIsServer) ? SSLProtocolSide::Server
                                                                                     : SSLProtocolSide::Client);
    // The order matters: the test of sslContext_ comes first and stops the chain before anything
    // uses a context that could not be made.
    const bool applied = sslContext_ && streams.setSSLSettings(settings) &&
                         sslContext_->setIOFuncs(&SSLReadFunction, &SSLWriteFunction) == SSLStatus::Success &&
                         sslContext_->setConnection(this) == SSLStatus::Success &&
                         applyTLSSettings(*sslContext_, settings, true) == nullptr;
    if (!applied) {
        socket_.closeWithError(AsyncSocketErrors::otherError("Error in CFStreamSetProperty"));
        return;
    }
    if (!streams.openStreams()) {
        socket_.closeWithError(AsyncSocketErrors::otherError("Error in CFStreamOpen"));
        return;
    }
    // Must exist before the first handshake step, because sslReadWithBuffer uses it without
    // testing for null.
    sslPreBuffer_ = std::make_unique<AsyncSocketPreBuffer>(sslPreBufferCapacity);
    sslErrCode_ = 0;
    sslWriteCachedLength_ = 0;
    ssl_continueSSLHandshake();
}

// ----- The handshake -----

void AsyncSocketTLS::ssl_continueSSLHandshake() {
    // Takes the handshake as far as the available bytes and room allow. It is called again as the
    // connection makes progress, until the session reports success or failure.
    const SSLStatus status = sslContext_->handshake();
    if (status == SSLStatus::Success) {
        // The state changes before any request is started below, so that the next read and write
        // already go through the session.
        startingReadTLS_ = startingWriteTLS_ = false;
        secure_ = true;
        socket_.notifyDelegate(
            [](AsyncSocketDelegate& delegate, AsyncSocket& sock) { delegate.socketDidSecure(sock); });
        // The marker is the current request on both sides and must be ended on both before
        // dequeuing, which does nothing while a request is under way. The delegate is notified of
        // the secured connection before the next requests start.
        socket_.reader_.endCurrentRead();
        socket_.writer_.endCurrentWrite();
        socket_.reader_.maybeDequeueRead();
        socket_.writer_.maybeDequeueWrite();
    } else if (status == SSLStatus::WouldBlock) {
        // Waiting for room to send: bytes the peer sends meanwhile must not wake the socket
        // over and over. The read function resumes the source when the session wants bytes.
        if (SSL_want_write(sslContext_->ssl())) socket_.reader_.suspendReadSource();
    } else {
        socket_.closeWithError(AsyncSocketErrors::sslError(statusCode(status)));
    }
}

// ----- The session's read and write functions -----

SSLStatus AsyncSocketTLS::SSLReadFunction(void* connection, void* data, std::size_t* dataLength) {
    // The session knows only the plain pointer given to setConnection; this turns it back into the
    // object.
    auto* tls = static_cast<AsyncSocketTLS*>(connection);
    ASYNC_SOCKET_CHECK(tls->socket_.isOnSocketQueue(), "Not on the socket queue");
    return tls->sslReadWithBuffer(data, dataLength);
}

SSLStatus AsyncSocketTLS::SSLWriteFunction(void* connection, const void* data, std::size_t* dataLength) {
    auto* tls = static_cast<AsyncSocketTLS*>(connection);
    ASYNC_SOCKET_CHECK(tls->socket_.isOnSocketQueue(), "Not on the socket queue");
    return tls->sslWriteWithBuffer(data, dataLength);
}

// Gives the session encrypted bytes. On entry *bufferLength is the number wanted, on return the
// number delivered; a partial delivery is reported as WouldBlock with its count.
SSLStatus AsyncSocketTLS::sslReadWithBuffer(void* buffer, std::size_t* bufferLength) {
    AsyncSocketReader& reader = socket_.reader_;
    std::uint64_t socketFDBytesAvailable = reader.socketFDBytesAvailable();
    // Nothing is held and nothing is known to be readable, so a system call is spared and the
    // source is asked to report new bytes.
    if (socketFDBytesAvailable == 0 && sslPreBuffer_->availableBytes() == 0) {
        reader.resumeReadSource();
        *bufferLength = 0;
        return SSLStatus::WouldBlock;
    }
    auto* destination = static_cast<std::uint8_t*>(buffer);
    std::size_t totalBytesRequested = *bufferLength;
    std::size_t totalBytesRead = 0;
    bool done = false;
    bool socketError = false;

    // Bytes read ahead first.
    if (const std::size_t held = sslPreBuffer_->availableBytes(); held > 0) {
        // With 5 bytes wanted and 3 held, 3 are copied and 2 are still to come from the
        // descriptor.
        const std::size_t bytesToCopy = std::min(held, totalBytesRequested);
        std::memcpy(destination, sslPreBuffer_->readBuffer(), bytesToCopy);
        sslPreBuffer_->didRead(bytesToCopy);
        totalBytesRead += bytesToCopy;
        totalBytesRequested -= bytesToCopy;
        done = totalBytesRequested == 0;
    }

    // Then the descriptor: all that is readable when that is more than wanted (the rest is read
    // ahead), else straight into the destination.
    if (!done && socketFDBytesAvailable > 0) {
        // With 1000 bytes readable and 5 wanted, all 1000 are read, 5 are passed on and 995 stay
        // held, so the session's next small requests need no system call.
        const bool readIntoPreBuffer = socketFDBytesAvailable > totalBytesRequested;
        std::size_t bytesToRead;
        std::uint8_t* target;
        if (readIntoPreBuffer) {
            bytesToRead = std::size_t(socketFDBytesAvailable);
            // The buffer is empty at this point: had it held enough for the request, done would be
            // set. The bytes copied out below are therefore the first of those just read.
            sslPreBuffer_->ensureCapacityForWrite(bytesToRead);
            target = sslPreBuffer_->writeBuffer();
        } else {
            bytesToRead = totalBytesRequested;
            target = destination + totalBytesRead;
        }
        const ssize_t result = ::read(socket_.connectionFD(), target, bytesToRead);
        if (result < 0) {
            // A would-block result only means that the count was out of date. It is set to 0, so
            // the next call resumes the source instead of reading.
            if (errno != EWOULDBLOCK && errno != EAGAIN) socketError = true;
            reader.setSocketFDBytesAvailable(0);
        } else if (result == 0) {
            // The stream ended beneath the session, which is reported as an abort. The peer's
            // proper goodbye is instead recognised by the session itself.
            socketError = true;
            reader.setSocketFDBytesAvailable(0);
        } else {
            const std::size_t bytesReadFromSocket = std::size_t(result);
            // The count is unsigned, so it is held at 0 rather than wrapping when more was read
            // than had been reported.
            reader.setSocketFDBytesAvailable(
                socketFDBytesAvailable > bytesReadFromSocket ? socketFDBytesAvailable - bytesReadFromSocket : 0);
            if (readIntoPreBuffer) {
                sslPreBuffer_->didWrite(bytesReadFromSocket);
                const std::size_t bytesToCopy = std::min(totalBytesRequested, bytesReadFromSocket);
                std::memcpy(destination + totalBytesRead, sslPreBuffer_->readBuffer(), bytesToCopy);
                sslPreBuffer_->didRead(bytesToCopy);
                totalBytesRead += bytesToCopy;
                totalBytesRequested -= bytesToCopy;
            } else {
                totalBytesRead += bytesReadFromSocket;
                totalBytesRequested -= bytesReadFromSocket;
            }
            done = totalBytesRequested == 0;
        }
    }

    *bufferLength = totalBytesRead;
    if (done) return SSLStatus::Success;
    if (socketError) return SSLStatus::ClosedAbort;
    return SSLStatus::WouldBlock;
}

// Sends encrypted bytes for the session. *bufferLength is the number offered on entry and the
// number the system took on return.
SSLStatus AsyncSocketTLS::sslWriteWithBuffer(const void* buffer, std::size_t* bufferLength) {
    AsyncSocketWriter& writer = socket_.writer_;
    // The writer last knew of no room, so its source is resumed and the send is not tried.
    if (!writer.canAcceptBytes()) {
        writer.resumeWriteSource();
        *bufferLength = 0;
        return SSLStatus::WouldBlock;
    }
    const std::size_t bytesToWrite = *bufferLength;
    std::size_t bytesWritten = 0;
    bool socketError = false;
    // With MSG_NOSIGNAL a peer that has gone away shows up as an error result here instead of a
    // SIGPIPE, whose default action ends the process.
    const ssize_t result = ::send(socket_.connectionFD(), buffer, bytesToWrite, MSG_NOSIGNAL);
    if (result < 0) {
        if (errno != EWOULDBLOCK && errno != EAGAIN) socketError = true;
    } else {
        bytesWritten = std::size_t(result);
    }
    // Told when there is room again: the handshake, too, goes on from a write event.
    if (result <= 0) writer.waitForRoom();
    *bufferLength = bytesWritten;
    // If 600 of 1000 bytes are taken, the result is WouldBlock with a count of 600, so that the
    // session offers the remaining 400 again.
    if (bytesWritten == bytesToWrite) return SSLStatus::Success;
    if (socketError) return SSLStatus::ClosedAbort;
    return SSLStatus::WouldBlock;
}

// ----- Reading and writing through the session (for the read and write steps) -----

std::uint64_t AsyncSocketTLS::bytesHeld() const {
    std::uint64_t held = 0;
    if (sslPreBuffer_) held += sslPreBuffer_->availableBytes();
    if (sslContext_) held += sslContext_->bufferedReadSize();
    return held;
}

// Says how the session ended. A graceful end, or none recorded, gives no error, which leaves the
// caller to report an ordinary closing.
std::optional<NSError> AsyncSocketTLS::streamEndError() const {
    if (sslErrCode_ == 0 || sslErrCode_ == statusCode(SSLStatus::ClosedGraceful)) return std::nullopt;
    return AsyncSocketErrors::sslError(sslErrCode_);
}

void AsyncSocketTLS::readSSLData(std::uint8_t* buffer, std::size_t bytesToRead, std::size_t* bytesRead, bool* waiting,
                                 bool* socketEOF, std::optional<NSError>* error) {
    *bytesRead = 0;
    SSLStatus result = SSLStatus::Success;
    // One call on the session may bring less than was asked for, so it is repeated until the
    // target is full or the session stops. The bytes of each call are counted before its result is
    // looked at, so data that arrives together with an ending is not lost.
    while (*bytesRead < bytesToRead) {
        std::size_t loopBytesRead = 0;
        result = sslContext_->read(buffer + *bytesRead, bytesToRead - *bytesRead, &loopBytesRead);
        *bytesRead += loopBytesRead;
        if (result != SSLStatus::Success) break;
    }
    if (result == SSLStatus::WouldBlock) {
        *waiting = true;
    } else if (result == SSLStatus::ClosedGraceful || result == SSLStatus::ClosedAbort) {
        *socketEOF = true;
        // Both kinds of ending are passed on as the end of the stream, not as an error. The code
        // is kept so that streamEndError can tell them apart later.
        sslErrCode_ = statusCode(result);
    } else if (result != SSLStatus::Success) {
        *error = AsyncSocketErrors::sslError(statusCode(result));
    }
}

// Encrypts and sends from the start of buffer, and reports only chunks that the session has let go
// of. After a WouldBlock the caller must come back with the same unreported bytes at the start of
// buffer, since the held chunk is then skipped by its length.
void AsyncSocketTLS::writeSSLData(const std::uint8_t* buffer, std::size_t bytesToWrite, std::size_t* bytesWritten,
                                  bool* waiting, std::optional<NSError>* error) {
    *bytesWritten = 0;
    std::size_t processed = 0;
    // The session still holds a chunk that would have blocked: out with it first, and only then
    // does it count as written.
    if (sslWriteCachedLength_ > 0) {
        // No new data is given here; the call only pushes out what the session holds. If that
        // blocks again, nothing is reported and the cached length stays for the next attempt.
        const SSLStatus result = sslContext_->write(nullptr, 0, &processed);
        if (result == SSLStatus::WouldBlock) {
            *waiting = true;
            return;
        }
        if (result != SSLStatus::Success) {
            *error = AsyncSocketErrors::sslError(statusCode(result));
            return;
        }
        *bytesWritten = std::size_t(sslWriteCachedLength_);
        // Suppose a chunk of 32768 was held and the caller returns with 50000 bytes. Once the
        // chunk is out, the loop below starts at offset 32768 and has 17232 left to write.
        sslWriteCachedLength_ = 0;
    }
    // Chunks small enough to report progress by, and to account for exactly.
    constexpr std::size_t chunkSize = 32768;
    while (*bytesWritten < bytesToWrite) {
        const std::size_t chunk = std::min(chunkSize, bytesToWrite - *bytesWritten);
        const SSLStatus result = sslContext_->write(buffer + *bytesWritten, chunk, &processed);
        if (result == SSLStatus::WouldBlock) {
            *waiting = true;
            // The blocked chunk is left out of *bytesWritten, so progress never runs ahead of what
            // was sent. It is counted by the call that gets it out.
            sslWriteCachedLength_ = chunk;
            return;
        }
        if (result != SSLStatus::Success) {
            *error = AsyncSocketErrors::sslError(statusCode(result));
            return;
        }
        *bytesWritten += processed;
    }
}

// Moves what the session can decrypt now into the reader's pre-buffer, for times when no read is
// there to take it.
void AsyncSocketTLS::flushSSLBuffers() {
    ASYNC_SOCKET_CHECK(secure_, "Cannot flush ssl buffers on non-secure socket");
    AsyncSocketReader& reader = socket_.reader_;
    AsyncSocketPreBuffer& preBuffer = reader.preBuffer();
    // The pre-buffer grows only while someone reads it.
    if (preBuffer.availableBytes() > 0 || !sslContext_) return;
    // The estimate counts encrypted bytes, which are at least as many as the plain bytes they
    // yield, so a buffer of that size is large enough for one pass.
    std::uint64_t estimate = reader.estimatedBytesAvailable();
    while (estimate > 0) {
        preBuffer.ensureCapacityForWrite(std::size_t(estimate));
        std::size_t bytesRead = 0;
        const SSLStatus result = sslContext_->read(preBuffer.writeBuffer(), std::size_t(estimate), &bytesRead);
        // Counted before the result is tested, because a read that stops with WouldBlock or an
        // ending may still have delivered bytes.
        if (bytesRead > 0) preBuffer.didWrite(bytesRead);
        if (result != SSLStatus::Success) break;
        // Asked anew after each pass, since reading lowers the descriptor's count and changes what
        // the session holds. The loop ends when nothing is left or the session stops.
        estimate = reader.estimatedBytesAvailable();
    }
}

// ----- Closing -----

void AsyncSocketTLS::close() {
    // Drops encrypted bytes not yet used but keeps the buffer object, which the session's
    // functions still expect to find while it closes.
    if (sslPreBuffer_) sslPreBuffer_->reset();
    sslErrCode_ = 0;
    sslWriteCachedLength_ = 0;
    if (sslContext_) {
        // Closing may send the session's goodbye through sslWriteWithBuffer, so the descriptor
        // must still be open when this runs.
        sslContext_->close();
        sslContext_.reset();
    }
    // Back to the state of a plain connection, so that a later one starts unencrypted and can be
    // upgraded afresh.
    tlsQueued_ = startingReadTLS_ = startingWriteTLS_ = secure_ = cfStreamTLS_ = false;
}
