#pragma once

// One TLS session of a socket, over OpenSSL, driven the way a socket drives the platform's TLS
// engine: the session never touches the descriptor. Whenever it needs bytes, or has bytes to
// send, it calls the read and write functions it was given, with the connection reference it
// was given (the socket); they answer WouldBlock when the descriptor has nothing or takes
// nothing just now, and the call that needed them answers WouldBlock too, to be repeated when
// the descriptor is ready.
//
// A write that would block is held by the session: the next write, with no data, pushes it out
// (OpenSSL has encrypted it already, so it is retried with the same bytes).
//
// A client checks the peer's certificate chain against the system's trust store (OpenSSL's
// default paths; SSL_CERT_FILE and SSL_CERT_DIR name others) and, when a peer name is set, the
// name too. The protocol is TLS 1.2 at least unless a minimum says otherwise; SSL 3 is never
// spoken.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

struct ssl_st;
struct ssl_ctx_st;
struct bio_st;
struct x509_store_ctx_st;
typedef struct ssl_st SSL;

// The platform's status codes: callers hand them on as error codes.
enum class SSLStatus : std::int32_t {
    Success = 0,
    ParamError = -50,
    Protocol = -9800,          // the peer broke the protocol, or spoke something else
    Negotiation = -9801,       // no protocol version or cipher both sides accept
    FatalAlert = -9802,        // the peer gave up with an alert
    WouldBlock = -9803,
    ClosedGraceful = -9805,    // the peer closed the session
    ClosedAbort = -9806,       // the connection ended without the peer closing the session
    XCertChainInvalid = -9807,
    UnknownRootCert = -9812,
    CertExpired = -9814,
    CertNotYetValid = -9815,
    HostNameMismatch = -9843,
};

inline constexpr std::int32_t statusCode(SSLStatus status) { return static_cast<std::int32_t>(status); }

// The platform's protocol values.
enum class SSLProtocol : int {
    Unknown = 0,
    SSL3 = 2,
    TLS1 = 4,
    TLS11 = 7,
    TLS12 = 8,
};

enum class SSLProtocolSide { Server, Client };

using SSLConnectionRef = void*;
// Asked for up to *dataLength bytes; sets *dataLength to the count delivered.
using SSLReadFunc = SSLStatus (*)(SSLConnectionRef connection, void* data, std::size_t* dataLength);
// Given *dataLength bytes; sets *dataLength to the count taken.
using SSLWriteFunc = SSLStatus (*)(SSLConnectionRef connection, const void* data, std::size_t* dataLength);

// Certificate problems a client lets through (all off by default).
struct SSLTrustRelaxation {
    bool allowsAnyRoot = false;              // a chain that ends in a root nobody trusts
    bool allowsExpiredRoots = false;         // an issuer out of its validity period
    bool allowsExpiredCertificates = false;  // the peer's own certificate out of its validity period
    bool validatesCertificateChain = true;   // false: no check at all, names included
};

class SSLContext {
public:
    // Null when OpenSSL cannot make one.
    static std::unique_ptr<SSLContext> create(SSLProtocolSide side);
    ~SSLContext();
    SSLContext(const SSLContext&) = delete;
    SSLContext& operator=(const SSLContext&) = delete;

    SSLStatus setIOFuncs(SSLReadFunc readFunc, SSLWriteFunc writeFunc);
    SSLStatus setConnection(SSLConnectionRef connection);
    // The name (or address) the peer's certificate must carry; also sent to the server.
    SSLStatus setPeerDomainName(const std::string& peerName);
    // The socket's own identity (a SecIdentity) followed by the certificates of its chain (each
    // a SecCertificate).
    SSLStatus setCertificate(const Array& certRefs);
    // SSL 3 as a minimum means the lowest protocol there is; as a maximum it is refused.
    SSLStatus setProtocolVersionMin(SSLProtocol minVersion);
    SSLStatus setProtocolVersionMax(SSLProtocol maxVersion);
    // Cipher suites by their 16-bit ids; ids OpenSSL does not know are skipped, and none known
    // is an error.
    SSLStatus setEnabledCiphers(const std::vector<std::uint16_t>& ciphers);
    void setTrustRelaxation(const SSLTrustRelaxation& relaxation);

    // Success once the handshake is complete.
    SSLStatus handshake();
    // Decrypted bytes, as many as one record holds at most.
    SSLStatus read(void* data, std::size_t dataLength, std::size_t* processed);
    // All of the bytes, or WouldBlock with the bytes held; with no data, pushes out held bytes.
    SSLStatus write(const void* data, std::size_t dataLength, std::size_t* processed);
    // Decrypted bytes waiting to be read.
    std::size_t bufferedReadSize() const;
    // Tells the peer the session ends (when it ever began and nothing failed).
    SSLStatus close();

    // The OpenSSL session, for what the socket does not ask itself (protocol, peer certificate).
    SSL* ssl() const { return ssl_; }

private:
    SSLContext() = default;
    SSLStatus statusOfFailure(int result);

    friend int socketBIORead(bio_st* bio, char* data, int length);
    friend int socketBIOWrite(bio_st* bio, const char* data, int length);
    friend int verifyPeer(int preverified, x509_store_ctx_st* store);

    ssl_ctx_st* context_ = nullptr;
    SSL* ssl_ = nullptr;
    SSLReadFunc readFunc_ = nullptr;
    SSLWriteFunc writeFunc_ = nullptr;
    SSLConnectionRef connection_ = nullptr;
    SSLTrustRelaxation relaxation_;
    // What the read or write function answered last: tells an abrupt end from a broken session.
    SSLStatus lastIOStatus_ = SSLStatus::Success;
    // The first certificate problem that ended the handshake (an X509_V_ERR code), or 0.
    long verifyError_ = 0;
    bool failed_ = false;
    // A write that would block: its bytes, for the retry.
    const void* heldData_ = nullptr;
    std::size_t heldLength_ = 0;
};
