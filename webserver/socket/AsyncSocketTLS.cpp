// TLS upgrades. One marker waits in both request queues; once both sides reach it the socket
// sets up a TLS session (SSLContext over OpenSSL) that reads and writes the descriptor only
// through the socket's own read and write functions below, so the read and write steps, the
// pre-buffer and the sources keep working as they did before the upgrade.
//
// Two engines: the strict one by default, and a relaxed one chosen only when the settings ask
// for certificate problems to be let through. Both are OpenSSL; they differ in how they are set
// up and in what they accept.

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "webserver/socket/AsyncSocket.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/AsyncSocketStreamPair.h"
#include "webserver/socket/AsyncSpecialPacket.h"
#include "webserver/socket/SSLContext.h"

namespace {

constexpr std::size_t sslPreBufferCapacity = 4096;

const char* const relaxationKeys[] = {kCFStreamSSLAllowsAnyRoot, kCFStreamSSLAllowsExpiredRoots,
                                      kCFStreamSSLValidatesCertificateChain, kCFStreamSSLAllowsExpiredCertificates};

const Value* setting(const Dictionary& settings, const char* key) {
    const Value* value = settings.find(key);
    return value && !value->isNone() ? value : nullptr;
}

bool isYes(const Dictionary& settings, const char* key) {
    const Value* value = setting(settings, key);
    return value && value->boolValue();
}

bool isNo(const Dictionary& settings, const char* key) {
    const Value* value = setting(settings, key);
    return value && !value->boolValue();
}

SSLProtocol protocolOfText(const Value* value) {
    if (!value || !value->isString()) return SSLProtocol::Unknown;
    const std::string& text = value->asString();
    if (text == kSSLProtocol3) return SSLProtocol::SSL3;
    if (text == kTLSProtocol1) return SSLProtocol::TLS1;
    if (text == kTLSProtocol11) return SSLProtocol::TLS11;
    if (text == kTLSProtocol12) return SSLProtocol::TLS12;
    return SSLProtocol::Unknown;
}

bool applyProtocolRange(SSLContext& context, const Dictionary& settings) {
    const Value* minText = setting(settings, AsyncSocketSSLProtocolVersionMin);
    const Value* maxText = setting(settings, AsyncSocketSSLProtocolVersionMax);
    SSLProtocol minVersion = protocolOfText(minText);
    SSLProtocol maxVersion = protocolOfText(maxText);
    if (!minText && !maxText) {
        // A level fixes both bounds, but only without version keys.
        const Value* level = setting(settings, kCFStreamSSLLevel);
        if (level && level->isString() && level->asString() == kCFStreamSocketSecurityLevelSSLv3)
            minVersion = maxVersion = SSLProtocol::SSL3;
        else if (level && level->isString() && level->asString() == kCFStreamSocketSecurityLevelTLSv1)
            minVersion = maxVersion = SSLProtocol::TLS1;
    }
    if (minVersion != SSLProtocol::Unknown && context.setProtocolVersionMin(minVersion) != SSLStatus::Success)
        return false;
    if (maxVersion != SSLProtocol::Unknown && context.setProtocolVersionMax(maxVersion) != SSLStatus::Success)
        return false;
    return true;
}

bool applyCipherSuites(SSLContext& context, const Value& suites) {
    if (!suites.isArray()) return false;
    std::vector<std::uint16_t> ids;
    for (const Value& suite : suites.asArray()) {
        if (!suite.isNumber()) return false;
        ids.push_back(static_cast<std::uint16_t>(suite.unsignedValue()));
    }
    return context.setEnabledCiphers(ids) == SSLStatus::Success;
}

// The settings after the session's making: the failing step's text, or null. The strict
// engine refuses the relaxation keys (whatever their value); the relaxed one applies them.
const char* applySettings(SSLContext& context, const Dictionary& settings, bool relaxed) {
    const Value* peerName = setting(settings, kCFStreamSSLPeerName);
    if (peerName && peerName->isString() && context.setPeerDomainName(peerName->asString()) != SSLStatus::Success)
        return "Error in SSLSetPeerDomainName";
    if (!relaxed) {
        for (const char* key : relaxationKeys)
            if (settings.contains(key)) return key;
    }
    if (const Value* certificates = setting(settings, kCFStreamSSLCertificates)) {
        if (!certificates->isArray() || context.setCertificate(certificates->asArray()) != SSLStatus::Success)
            return "Error in SSLSetCertificate";
    }
    if (!applyProtocolRange(context, settings)) return "Error in SSLSetProtocolVersionMinMax";
    if (const Value* suites = setting(settings, AsyncSocketSSLCipherSuites)) {
        if (!applyCipherSuites(context, *suites)) return "Error in SSLSetEnabledCiphers";
    }
    if (relaxed) {
        SSLTrustRelaxation relaxation;
        relaxation.allowsAnyRoot = isYes(settings, kCFStreamSSLAllowsAnyRoot);
        relaxation.allowsExpiredRoots = isYes(settings, kCFStreamSSLAllowsExpiredRoots);
        relaxation.allowsExpiredCertificates = isYes(settings, kCFStreamSSLAllowsExpiredCertificates);
        relaxation.validatesCertificateChain = !isNo(settings, kCFStreamSSLValidatesCertificateChain);
        context.setTrustRelaxation(relaxation);
    }
    return nullptr;
}

bool isRelaxationKey(const char* text) {
    return std::any_of(std::begin(relaxationKeys), std::end(relaxationKeys),
                       [&](const char* key) { return key == text; });
}

}  // namespace

// ----- Queuing the upgrade -----

void AsyncSocket::startTLS(Dictionary tlsSettings) {
    auto marker = std::make_shared<AsyncSpecialPacket>(std::move(tlsSettings));
    onSocketQueueAsync([this, marker = std::move(marker)] {
        if (!(flags_ & Flag::started) || (flags_ & Flag::tlsQueued) || (flags_ & Flag::readsWritesForbidden)) return;
        readQueue_.push_back(marker);
        writeQueue_.push_back(marker);
        flags_ |= Flag::tlsQueued;
        maybeDequeueRead();
        maybeDequeueWrite();
    });
}

void AsyncSocket::maybeStartTLS() {
    if (!(flags_ & Flag::startingReadTLS) || !(flags_ & Flag::startingWriteTLS)) return;
    auto marker = std::dynamic_pointer_cast<AsyncSpecialPacket>(currentRead_);
    ASYNC_SOCKET_CHECK(marker, "Invalid read packet for startTLS");
    ASYNC_SOCKET_CHECK(currentWrite_ == currentRead_, "Invalid write packet for startTLS");
    const Dictionary& settings = marker->tlsSettings;
    const bool relaxed = isYes(settings, kCFStreamSSLAllowsAnyRoot) || isYes(settings, kCFStreamSSLAllowsExpiredRoots) ||
                         isNo(settings, kCFStreamSSLValidatesCertificateChain) ||
                         isYes(settings, kCFStreamSSLAllowsExpiredCertificates);
    if (relaxed)
        cf_startTLS();
    else
        ssl_startTLS();
}

// ----- Setting up the session -----

void AsyncSocket::ssl_startTLS() {
    // Held here: closing drops the current packets, and the settings with them.
    const auto marker = std::static_pointer_cast<AsyncSpecialPacket>(currentRead_);
    const Dictionary& settings = marker->tlsSettings;
    const bool isServer = isYes(settings, kCFStreamSSLIsServer);

    sslContext_ = SSLContext::create(isServer ? SSLProtocolSide::Server : SSLProtocolSide::Client);
    if (!sslContext_) {
        closeWithError(AsyncSocketErrors::otherError("Error in SSLCreateContext"));
        return;
    }
    if (sslContext_->setIOFuncs(&AsyncSocket::SSLReadFunction, &AsyncSocket::SSLWriteFunction) != SSLStatus::Success) {
        closeWithError(AsyncSocketErrors::otherError("Error in SSLSetIOFuncs"));
        return;
    }
    if (sslContext_->setConnection(this) != SSLStatus::Success) {
        closeWithError(AsyncSocketErrors::otherError("Error in SSLSetConnection"));
        return;
    }
    if (const char* failure = applySettings(*sslContext_, settings, false)) {
        // A relaxation key this engine cannot honour is a configuration error, not a crash.
        if (isRelaxationKey(failure))
            closeWithError(AsyncSocketErrors::otherError(
                std::string("Security option unavailable via SecureTransport in iOS - ") + failure));
        else
            closeWithError(AsyncSocketErrors::otherError(failure));
        return;
    }

    // Bytes that arrived before the marker was reached are the start of the peer's handshake.
    sslPreBuffer_ = std::make_unique<AsyncSocketPreBuffer>(sslPreBufferCapacity);
    const std::size_t preBufferLength = preBuffer_.availableBytes();
    if (preBufferLength > 0) {
        sslPreBuffer_->ensureCapacityForWrite(preBufferLength);
        std::memcpy(sslPreBuffer_->writeBuffer(), preBuffer_.readBuffer(), preBufferLength);
        preBuffer_.didRead(preBufferLength);
        sslPreBuffer_->didWrite(preBufferLength);
    }
    sslErrCode_ = 0;
    sslWriteCachedLength_ = 0;
    ssl_continueSSLHandshake();
}

// The relaxed engine takes the steps of the platform's stream pair; the stream pair itself
// changes nothing here (AsyncSocketStreamPair.h), and the session reads and writes through the
// socket like the strict one.
void AsyncSocket::cf_startTLS() {
    const auto marker = std::static_pointer_cast<AsyncSpecialPacket>(currentRead_);
    const Dictionary& settings = marker->tlsSettings;
    if (preBuffer_.availableBytes() > 0) {
        closeWithError(
            AsyncSocketErrors::otherError("Invalid TLS transition. Handshake has already been read from socket."));
        return;
    }
    flags_ |= Flag::cfStreamTLS;
    if (!createReadAndWriteStream()) {
        closeWithError(AsyncSocketErrors::otherError("Error in CFStreamCreatePairWithSocket"));
        return;
    }
    if (!streamPair_->setClient(true)) {
        closeWithError(AsyncSocketErrors::otherError("Error in CFStreamSetClient"));
        return;
    }
    if (!addStreamsToRunLoop()) {
        closeWithError(AsyncSocketErrors::otherError("Error in CFStreamScheduleWithRunLoop"));
        return;
    }
    sslContext_ = SSLContext::create(isYes(settings, kCFStreamSSLIsServer) ? SSLProtocolSide::Server
                                                                           : SSLProtocolSide::Client);
    const bool applied = sslContext_ && streamPair_->setSSLSettings(settings) &&
                         sslContext_->setIOFuncs(&AsyncSocket::SSLReadFunction, &AsyncSocket::SSLWriteFunction) ==
                             SSLStatus::Success &&
                         sslContext_->setConnection(this) == SSLStatus::Success &&
                         applySettings(*sslContext_, settings, true) == nullptr;
    if (!applied) {
        closeWithError(AsyncSocketErrors::otherError("Error in CFStreamSetProperty"));
        return;
    }
    if (!openStreams()) {
        closeWithError(AsyncSocketErrors::otherError("Error in CFStreamOpen"));
        return;
    }
    sslPreBuffer_ = std::make_unique<AsyncSocketPreBuffer>(sslPreBufferCapacity);
    sslErrCode_ = 0;
    sslWriteCachedLength_ = 0;
    ssl_continueSSLHandshake();
}

// ----- The handshake -----

void AsyncSocket::ssl_continueSSLHandshake() {
    const SSLStatus status = sslContext_->handshake();
    if (status == SSLStatus::Success) {
        flags_ &= ~(Flag::startingReadTLS | Flag::startingWriteTLS);
        flags_ |= Flag::secure;
        notifyDelegate([](AsyncSocketDelegate& delegate, AsyncSocket& sock) { delegate.socketDidSecure(sock); });
        endCurrentRead();
        endCurrentWrite();
        maybeDequeueRead();
        maybeDequeueWrite();
    } else if (status == SSLStatus::WouldBlock) {
        // Waiting for room to send: bytes the peer sends meanwhile must not wake the socket
        // over and over. The read function resumes the source when the session wants bytes.
        if (SSL_want_write(sslContext_->ssl())) suspendReadSource();
    } else {
        closeWithError(AsyncSocketErrors::sslError(statusCode(status)));
    }
}

// ----- The session's read and write functions -----

SSLStatus AsyncSocket::SSLReadFunction(void* connection, void* data, std::size_t* dataLength) {
    auto* sock = static_cast<AsyncSocket*>(connection);
    ASYNC_SOCKET_CHECK(sock->isOnSocketQueue(), "Not on the socket queue");
    return sock->sslReadWithBuffer(data, dataLength);
}

SSLStatus AsyncSocket::SSLWriteFunction(void* connection, const void* data, std::size_t* dataLength) {
    auto* sock = static_cast<AsyncSocket*>(connection);
    ASYNC_SOCKET_CHECK(sock->isOnSocketQueue(), "Not on the socket queue");
    return sock->sslWriteWithBuffer(data, dataLength);
}

SSLStatus AsyncSocket::sslReadWithBuffer(void* buffer, std::size_t* bufferLength) {
    if (socketFDBytesAvailable_ == 0 && sslPreBuffer_->availableBytes() == 0) {
        resumeReadSource();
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
        const std::size_t bytesToCopy = std::min(held, totalBytesRequested);
        std::memcpy(destination, sslPreBuffer_->readBuffer(), bytesToCopy);
        sslPreBuffer_->didRead(bytesToCopy);
        totalBytesRead += bytesToCopy;
        totalBytesRequested -= bytesToCopy;
        done = totalBytesRequested == 0;
    }

    // Then the descriptor: all that is readable when that is more than wanted (the rest is read
    // ahead), else straight into the destination.
    if (!done && socketFDBytesAvailable_ > 0) {
        const int socketFD = socket6FD_ != -1 ? socket6FD_ : socket4FD_;
        const bool readIntoPreBuffer = socketFDBytesAvailable_ > totalBytesRequested;
        std::size_t bytesToRead;
        std::uint8_t* target;
        if (readIntoPreBuffer) {
            bytesToRead = std::size_t(socketFDBytesAvailable_);
            sslPreBuffer_->ensureCapacityForWrite(bytesToRead);
            target = sslPreBuffer_->writeBuffer();
        } else {
            bytesToRead = totalBytesRequested;
            target = destination + totalBytesRead;
        }
        const ssize_t result = ::read(socketFD, target, bytesToRead);
        if (result < 0) {
            if (errno != EWOULDBLOCK && errno != EAGAIN) socketError = true;
            socketFDBytesAvailable_ = 0;
        } else if (result == 0) {
            socketError = true;
            socketFDBytesAvailable_ = 0;
        } else {
            const std::size_t bytesReadFromSocket = std::size_t(result);
            socketFDBytesAvailable_ =
                socketFDBytesAvailable_ > bytesReadFromSocket ? socketFDBytesAvailable_ - bytesReadFromSocket : 0;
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

SSLStatus AsyncSocket::sslWriteWithBuffer(const void* buffer, std::size_t* bufferLength) {
    if (!(flags_ & Flag::canAcceptBytes)) {
        resumeWriteSource();
        *bufferLength = 0;
        return SSLStatus::WouldBlock;
    }
    const std::size_t bytesToWrite = *bufferLength;
    std::size_t bytesWritten = 0;
    bool socketError = false;
    const int socketFD = socket4FD_ != -1 ? socket4FD_ : socket6FD_;
    const ssize_t result = ::send(socketFD, buffer, bytesToWrite, MSG_NOSIGNAL);
    if (result < 0) {
        if (errno != EWOULDBLOCK && errno != EAGAIN) socketError = true;
    } else {
        bytesWritten = std::size_t(result);
    }
    if (result <= 0) {
        // Told when there is room again: the handshake, too, goes on from a write event.
        flags_ &= ~Flag::canAcceptBytes;
        resumeWriteSource();
    }
    *bufferLength = bytesWritten;
    if (bytesWritten == bytesToWrite) return SSLStatus::Success;
    if (socketError) return SSLStatus::ClosedAbort;
    return SSLStatus::WouldBlock;
}

// ----- Reading and writing through the session (for the read and write steps) -----

std::uint64_t AsyncSocket::estimatedBytesAvailable() {
    std::uint64_t estimate = socketFDBytesAvailable_;
    if (sslPreBuffer_) estimate += sslPreBuffer_->availableBytes();
    if (sslContext_) estimate += sslContext_->bufferedReadSize();
    return estimate;
}

void AsyncSocket::readSSLData(std::uint8_t* buffer, std::size_t bytesToRead, std::size_t* bytesRead, bool* waiting,
                              bool* socketEOF, std::optional<NSError>* error) {
    *bytesRead = 0;
    SSLStatus result = SSLStatus::Success;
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
        sslErrCode_ = statusCode(result);
    } else if (result != SSLStatus::Success) {
        *error = AsyncSocketErrors::sslError(statusCode(result));
    }
}

void AsyncSocket::writeSSLData(const std::uint8_t* buffer, std::size_t bytesToWrite, std::size_t* bytesWritten,
                               bool* waiting, std::optional<NSError>* error) {
    *bytesWritten = 0;
    std::size_t processed = 0;
    // The session still holds a chunk that would have blocked: out with it first, and only then
    // does it count as written.
    if (sslWriteCachedLength_ > 0) {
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
        sslWriteCachedLength_ = 0;
    }
    // Chunks small enough to report progress by, and to account for exactly.
    constexpr std::size_t chunkSize = 32768;
    while (*bytesWritten < bytesToWrite) {
        const std::size_t chunk = std::min(chunkSize, bytesToWrite - *bytesWritten);
        const SSLStatus result = sslContext_->write(buffer + *bytesWritten, chunk, &processed);
        if (result == SSLStatus::WouldBlock) {
            *waiting = true;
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

void AsyncSocket::flushSSLBuffers() {
    ASYNC_SOCKET_CHECK(flags_ & Flag::secure, "Cannot flush ssl buffers on non-secure socket");
    // The pre-buffer grows only while someone reads it.
    if (preBuffer_.availableBytes() > 0 || !sslContext_) return;
    std::uint64_t estimate = estimatedBytesAvailable();
    while (estimate > 0) {
        preBuffer_.ensureCapacityForWrite(std::size_t(estimate));
        std::size_t bytesRead = 0;
        const SSLStatus result = sslContext_->read(preBuffer_.writeBuffer(), std::size_t(estimate), &bytesRead);
        if (bytesRead > 0) preBuffer_.didWrite(bytesRead);
        if (result != SSLStatus::Success) break;
        estimate = estimatedBytesAvailable();
    }
}

// ----- The stream pair -----

bool AsyncSocket::createReadAndWriteStream() {
    if (streamPair_) return true;
    const int socketFD = socket6FD_ != -1 ? socket6FD_ : socket4FD_;
    if (socketFD == -1 || !(flags_ & Flag::connected)) return false;
    streamPair_ = std::make_unique<AsyncSocketStreamPair>(socketFD);
    return true;
}

bool AsyncSocket::addStreamsToRunLoop() {
    if (flags_ & Flag::streamsScheduled) return true;
    if (!streamPair_ || !streamPair_->scheduleInRunLoop()) return false;
    flags_ |= Flag::streamsScheduled;
    return true;
}

void AsyncSocket::removeStreamsFromRunLoop() {
    if (!(flags_ & Flag::streamsScheduled)) return;
    streamPair_->unscheduleFromRunLoop();
    flags_ &= ~Flag::streamsScheduled;
}

bool AsyncSocket::openStreams() { return streamPair_ && (streamPair_->isOpen() || streamPair_->open()); }

void AsyncSocket::closeStreamsAndSSL() {
    if (streamPair_) {
        removeStreamsFromRunLoop();
        streamPair_.reset();
    }
    if (sslPreBuffer_) sslPreBuffer_->reset();
    sslErrCode_ = 0;
    sslWriteCachedLength_ = 0;
    if (sslContext_) {
        sslContext_->close();
        sslContext_.reset();
    }
}

// ----- For the owner, on the socket queue -----

SSLContext* AsyncSocket::sslContext() { return isOnSocketQueue() ? sslContext_.get() : nullptr; }

bool AsyncSocket::enableBackgroundingOnSocket() { return isOnSocketQueue() && enableBackgrounding(false); }

bool AsyncSocket::enableBackgroundingOnSocketWithCaveat() { return isOnSocketQueue() && enableBackgrounding(true); }

bool AsyncSocket::enableBackgrounding(bool caveat) {
    if (!createReadAndWriteStream()) return false;
    if (!streamPair_->setNetworkServiceTypeVoIP()) return false;
    // With the caveat the streams stay as they are (an outgoing connection's are open).
    if (!caveat && !openStreams()) return false;
    return true;
}
