#pragma once

// A connection's TLS upgrade. One marker waits in both request queues; once both sides reach it
// the socket sets up a TLS session (SSLContext over OpenSSL) that reads and writes the
// descriptor only through the read and write functions here, so the read and write steps, the
// pre-buffer and the sources keep working as they did before the upgrade. Part of one
// AsyncSocket; used only on its socket queue.
//
// Two engines: the strict one by default, and a relaxed one chosen only when the settings ask
// for certificate problems to be let through. Both are OpenSSL; they differ in how they are set
// up and in what they accept.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/NSError.h"
#include "webserver/socket/AsyncSocketPreBuffer.h"

class AsyncSocket;
class AsyncSpecialPacket;
class SSLContext;
enum class SSLStatus : std::int32_t;

class AsyncSocketTLS {
public:
    explicit AsyncSocketTLS(AsyncSocket& socket);
    ~AsyncSocketTLS();
    AsyncSocketTLS(const AsyncSocketTLS&) = delete;
    AsyncSocketTLS& operator=(const AsyncSocketTLS&) = delete;

    // An upgrade queued after the requests already queued; a connection upgrades once.
    bool isQueued() const { return tlsQueued_; }
    void queueUpgrade(const std::shared_ptr<AsyncSpecialPacket>& marker);
    // The read or the write queue reached the marker; the session starts once both have.
    void readsReachedMarker();
    void writesReachedMarker();
    bool isStartingRead() const { return startingReadTLS_; }
    bool isStartingWrite() const { return startingWriteTLS_; }
    // Both sides wait at the marker with a session under way.
    bool isHandshaking() const { return startingReadTLS_ && startingWriteTLS_ && sslContext_; }
    void ssl_continueSSLHandshake();
    // The handshake has completed: traffic passes through the session.
    bool isSecure() const { return secure_; }
    SSLContext* sslContext() const { return sslContext_.get(); }

    // For the read and write steps once secure: decrypted bytes into the target until it is full
    // or the session has no more; the bytes through the session in chunks.
    void readSSLData(std::uint8_t* buffer, std::size_t bytesToRead, std::size_t* bytesRead, bool* waiting,
                     bool* socketEOF, std::optional<NSError>* error);
    void writeSSLData(const std::uint8_t* buffer, std::size_t bytesToWrite, std::size_t* bytesWritten, bool* waiting,
                      std::optional<NSError>* error);
    // Decrypted bytes, and the encrypted bytes behind them, move into the reader's pre-buffer.
    void flushSSLBuffers();
    // Encrypted bytes read ahead and those the session holds: an upper bound of what it yields.
    std::uint64_t bytesHeld() const;
    // How a session that ended the stream other than by the peer's goodbye ended; none else.
    std::optional<NSError> streamEndError() const;

    // Closing: the session says goodbye (while the descriptor is still open) and goes.
    void close();

private:
    void maybeStartTLS();
    void ssl_startTLS();
    void cf_startTLS();
    static SSLStatus SSLReadFunction(void* connection, void* data, std::size_t* dataLength);
    static SSLStatus SSLWriteFunction(void* connection, const void* data, std::size_t* dataLength);
    SSLStatus sslReadWithBuffer(void* buffer, std::size_t* bufferLength);
    SSLStatus sslWriteWithBuffer(const void* buffer, std::size_t* bufferLength);

    AsyncSocket& socket_;
    std::unique_ptr<SSLContext> sslContext_;
    // Encrypted bytes read ahead for the session.
    std::unique_ptr<AsyncSocketPreBuffer> sslPreBuffer_;
    // Bytes the session holds of a write that would have blocked.
    std::uint64_t sslWriteCachedLength_ = 0;
    // The TLS status that ended the stream.
    std::int32_t sslErrCode_ = 0;
    bool tlsQueued_ = false;
    bool startingReadTLS_ = false;
    bool startingWriteTLS_ = false;
    bool secure_ = false;
    // The relaxed engine runs the session.
    bool cfStreamTLS_ = false;
};
