/*
 * Runs a TLS session through a custom BIO that turns OpenSSL's reads and writes into calls to the
 * functions given to setIOFuncs. create() ties the BIO and the session back to the SSLContext, so
 * the callbacks can find it; the setters then shape the session before handshake(), and read() and
 * write() carry the data. These three clear OpenSSL's error queue, make one call and pass a
 * failure to statusOfFailure. That method also consults what the callbacks recorded meanwhile: the
 * last answer of the I/O functions and the first certificate problem.
 */
#include "webserver/socket/SSLContext.h"

#include <algorithm>
#include <climits>

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "webserver/socket/SecCertificate.h"
#include "webserver/socket/SecIdentity.h"

// ----- The BIO that hands OpenSSL's traffic to the socket's functions -----

int socketBIORead(BIO* bio, char* data, int length) {
    auto* context = static_cast<SSLContext*>(BIO_get_data(bio));
    // A retry flag left from an earlier call would make a real end of the connection look like a
    // wait.
    BIO_clear_retry_flags(bio);
    std::size_t delivered = std::size_t(std::max(length, 0));
    context->lastIOStatus_ = context->readFunc_(context->connection_, data, &delivered);
    // Bytes count even when the status is WouldBlock: if 16000 were asked for and 500 came, 500 is
    // returned, and the next call reports the wait.
    if (delivered > 0) return int(delivered);
    if (context->lastIOStatus_ == SSLStatus::WouldBlock) {
        // The flag is what makes SSL_get_error answer SSL_ERROR_WANT_READ; without it the -1 would
        // count as a failure.
        BIO_set_retry_read(bio);
        return -1;
    }
    return 0;  // the end of the connection
}

int socketBIOWrite(BIO* bio, const char* data, int length) {
    auto* context = static_cast<SSLContext*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    // A negative length cast straight to an unsigned size would become a huge count.
    std::size_t taken = std::size_t(std::max(length, 0));
    context->lastIOStatus_ = context->writeFunc_(context->connection_, data, &taken);
    if (taken > 0) return int(taken);
    // Any other status leaves the flag unset, so OpenSSL treats the -1 as final.
    if (context->lastIOStatus_ == SSLStatus::WouldBlock) BIO_set_retry_write(bio);
    return -1;
}

namespace {

long socketBIOControl(BIO*, int command, long, void*) {
    // Bytes go out as they are written: there is never anything to flush.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int socketBIOCreate(BIO* bio) {
    // OpenSSL refuses to read from or write to a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    return 1;
}

int socketBIODestroy(BIO*) { return 1; }

BIO_METHOD* socketBIOMethod() {
    // Made once, on first use, and shared by the sessions for the life of the process. A null
    // result is kept too, and create() then returns null.
    static BIO_METHOD* const method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "AsyncSocket");
        if (!made) return made;
        BIO_meth_set_read(made, socketBIORead);
        BIO_meth_set_write(made, socketBIOWrite);
        BIO_meth_set_ctrl(made, socketBIOControl);
        BIO_meth_set_create(made, socketBIOCreate);
        BIO_meth_set_destroy(made, socketBIODestroy);
        return made;
    }();
    return method;
}

int openSSLVersion(SSLProtocol protocol) {
    switch (protocol) {
    case SSLProtocol::SSL3:  // none: the lowest there is
    case SSLProtocol::TLS1: return TLS1_VERSION;
    case SSLProtocol::TLS11: return TLS1_1_VERSION;
    case SSLProtocol::TLS12: return TLS1_2_VERSION;
    case SSLProtocol::Unknown: break;
    }
    // The setters must refuse this 0, because OpenSSL takes a version bound of 0 as no bound.
    return 0;
}

bool isUnknownRoot(long error) {
    // These errors share one meaning: the chain could not be tied to a trusted root.
    return error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT || error == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN ||
           error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY || error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT ||
           error == X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE || error == X509_V_ERR_CERT_UNTRUSTED;
}

bool isOutOfValidity(long error) {
    return error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID;
}

SSLStatus statusOfVerification(long error) {
    if (error == X509_V_ERR_HOSTNAME_MISMATCH || error == X509_V_ERR_IP_ADDRESS_MISMATCH)
        return SSLStatus::HostNameMismatch;
    if (error == X509_V_ERR_CERT_HAS_EXPIRED) return SSLStatus::CertExpired;
    if (error == X509_V_ERR_CERT_NOT_YET_VALID) return SSLStatus::CertNotYetValid;
    if (isUnknownRoot(error)) return SSLStatus::UnknownRootCert;
    // What remains has no status of its own, a bad signature in the chain for example.
    return SSLStatus::XCertChainInvalid;
}

bool isAddress(const std::string& text) {
    // Sized for IPv6, the larger of the two results inet_pton may write here.
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), address) == 1 || inet_pton(AF_INET6, text.c_str(), address) == 1;
}

}  // namespace

int verifyPeer(int preverified, X509_STORE_CTX* store) {
    // OpenSSL calls this for certificates that pass as well as for problems; returning 1 lets
    // verification go on.
    if (preverified) return 1;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* context = static_cast<SSLContext*>(SSL_get_app_data(ssl));
    const int error = X509_STORE_CTX_get_error(store);
    const int depth = X509_STORE_CTX_get_error_depth(store);
    const SSLTrustRelaxation& relaxation = context->relaxation_;
    if (relaxation.allowsAnyRoot && isUnknownRoot(error)) return 1;
    // Depth 0 is the peer's own certificate, and greater depths are its issuers. An expired issuer
    // at depth 1 is therefore refused when only allowsExpiredCertificates is set, and the
    // handshake reports CertExpired.
    if (isOutOfValidity(error) && (depth == 0 ? relaxation.allowsExpiredCertificates : relaxation.allowsExpiredRoots))
        return 1;
    if (context->verifyError_ == 0) context->verifyError_ = error;
    return 0;
}

// ----- Set-up -----

std::unique_ptr<SSLContext> SSLContext::create(SSLProtocolSide side) {
    // The constructor is private, so std::make_unique cannot be used. Each early return below
    // frees what was made so far through the destructor, which copes with null pointers.
    std::unique_ptr<SSLContext> made(new SSLContext());
    made->context_ = SSL_CTX_new(TLS_method());
    BIO_METHOD* method = socketBIOMethod();
    if (!made->context_ || !method) return nullptr;
    // Only the starting value; setProtocolVersionMin replaces it for the session.
    SSL_CTX_set_min_proto_version(made->context_, TLS1_2_VERSION);
    // Each session has a context of its own: nothing to resume later, so no tickets either.
    SSL_CTX_set_session_cache_mode(made->context_, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_num_tickets(made->context_, 0);
    // Only a client verifies its peer here, so only a client needs the trust store.
    if (side == SSLProtocolSide::Client && SSL_CTX_set_default_verify_paths(made->context_) != 1) return nullptr;

    made->ssl_ = SSL_new(made->context_);
    if (!made->ssl_) return nullptr;
    // verifyPeer gets back to this object through this pointer. The object lives on the heap and
    // cannot be copied, so the address holds as long as the session does.
    SSL_set_app_data(made->ssl_, made.get());
    BIO* bio = BIO_new(method);
    if (!bio) return nullptr;
    BIO_set_data(bio, made.get());
    // One BIO serves both directions, and the session takes over its single reference, so it must
    // not be freed separately.
    SSL_set_bio(made->ssl_, bio, bio);
    if (side == SSLProtocolSide::Server) {
        SSL_set_accept_state(made->ssl_);
    } else {
        SSL_set_connect_state(made->ssl_);
        SSL_set_verify(made->ssl_, SSL_VERIFY_PEER, verifyPeer);
    }
    return made;
}

SSLContext::~SSLContext() {
    // Frees the BIO along with the session.
    SSL_free(ssl_);
    SSL_CTX_free(context_);
}

SSLStatus SSLContext::setIOFuncs(SSLReadFunc readFunc, SSLWriteFunc writeFunc) {
    if (!readFunc || !writeFunc) return SSLStatus::ParamError;
    readFunc_ = readFunc;
    writeFunc_ = writeFunc;
    return SSLStatus::Success;
}

SSLStatus SSLContext::setConnection(SSLConnectionRef connection) {
    connection_ = connection;
    return SSLStatus::Success;
}

SSLStatus SSLContext::setPeerDomainName(const std::string& peerName) {
    // A NUL inside the name would cut it short at c_str(), and the certificate would be matched
    // against the first part only.
    if (peerName.empty() || peerName.find('\0') != std::string::npos) return SSLStatus::ParamError;
    if (isAddress(peerName)) {
        // An address is matched against the certificate's addresses, and is not sent.
        X509_VERIFY_PARAM* parameters = SSL_get0_param(ssl_);
        return X509_VERIFY_PARAM_set1_ip_asc(parameters, peerName.c_str()) == 1 ? SSLStatus::Success
                                                                                : SSLStatus::ParamError;
    }
    if (SSL_set1_host(ssl_, peerName.c_str()) != 1) return SSLStatus::ParamError;
    // Only a client names the host it wants in its handshake.
    if (!SSL_is_server(ssl_) && SSL_set_tlsext_host_name(ssl_, peerName.c_str()) != 1) return SSLStatus::ParamError;
    return SSLStatus::Success;
}

SSLStatus SSLContext::setCertificate(const Array& certRefs) {
    if (certRefs.empty()) return SSLStatus::ParamError;
    auto identity = certRefs[0].asObjectOf<SecIdentity>();
    if (!identity || !identity->certificate() || !identity->privateKey()) return SSLStatus::ParamError;
    // The last check makes sure that the private key belongs to the certificate.
    if (SSL_use_certificate(ssl_, identity->certificate()) != 1 || SSL_use_PrivateKey(ssl_, identity->privateKey()) != 1 ||
        SSL_check_private_key(ssl_) != 1)
        return SSLStatus::ParamError;
    for (std::size_t i = 1; i < certRefs.size(); ++i) {
        auto certificate = certRefs[i].asObjectOf<SecCertificate>();
        // The session takes a reference of its own, so the array may go away afterwards. The order
        // of the array becomes the order of the chain.
        if (!certificate || SSL_add1_chain_cert(ssl_, certificate->certificate()) != 1) return SSLStatus::ParamError;
    }
    return SSLStatus::Success;
}

SSLStatus SSLContext::setProtocolVersionMin(SSLProtocol minVersion) {
    const int version = openSSLVersion(minVersion);
    if (version == 0 || SSL_set_min_proto_version(ssl_, version) != 1) return SSLStatus::ParamError;
    return SSLStatus::Success;
}

SSLStatus SSLContext::setProtocolVersionMax(SSLProtocol maxVersion) {
    // Nothing but SSL 3 would be allowed, and there is no SSL 3.
    if (maxVersion == SSLProtocol::SSL3) return SSLStatus::ParamError;
    const int version = openSSLVersion(maxVersion);
    // This does not lower the minimum: a maximum of TLS11 over the initial TLS 1.2 minimum leaves
    // no version to agree on, unless setProtocolVersionMin is called as well.
    if (version == 0 || SSL_set_max_proto_version(ssl_, version) != 1) return SSLStatus::ParamError;
    return SSLStatus::Success;
}

SSLStatus SSLContext::setEnabledCiphers(const std::vector<std::uint16_t>& ciphers) {
    std::string tls13;
    std::string older;
    for (const std::uint16_t id : ciphers) {
        // OpenSSL looks a suite up by its two bytes, high byte first: 0xC02F becomes C0, 2F.
        const unsigned char bytes[2] = {static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id & 0xFF)};
        const SSL_CIPHER* cipher = SSL_CIPHER_find(ssl_, bytes);
        if (!cipher) continue;
        // TLS 1.3 suites have the high byte 0x13, so 0x1301 goes to the first list and 0xC02F to
        // the second. OpenSSL configures the two kinds through separate calls.
        std::string& list = (id >> 8) == 0x13 ? tls13 : older;
        if (!list.empty()) list += ':';
        list += SSL_CIPHER_get_name(cipher);
    }
    if (tls13.empty() && older.empty()) return SSLStatus::ParamError;
    // TLS 1.3 has suites of its own. Without any it is left out, and so that a server does not
    // choose it before looking at suites, the maximum comes down to TLS 1.2.
    if (SSL_set_ciphersuites(ssl_, tls13.c_str()) != 1) return SSLStatus::ParamError;
    if (tls13.empty()) {
        const long maxVersion = SSL_get_max_proto_version(ssl_);
        // A maximum of 0 means that none is set. Unset or TLS 1.3 comes down to TLS 1.2, while a
        // lower one, such as TLS 1.1, is left as it is.
        if ((maxVersion == 0 || maxVersion > TLS1_2_VERSION) && SSL_set_max_proto_version(ssl_, TLS1_2_VERSION) != 1)
            return SSLStatus::ParamError;
    }
    if (older.empty()) {
        // Only TLS 1.3 suites were asked for: the older protocols have nothing to offer.
        if (SSL_set_min_proto_version(ssl_, TLS1_3_VERSION) != 1) return SSLStatus::ParamError;
    } else if (SSL_set_cipher_list(ssl_, older.c_str()) != 1) {
        return SSLStatus::ParamError;
    }
    return SSLStatus::Success;
}

void SSLContext::setTrustRelaxation(const SSLTrustRelaxation& relaxation) {
    // verifyPeer reads this during the handshake, so it has to be set before then.
    relaxation_ = relaxation;
    if (!relaxation.validatesCertificateChain) SSL_set_verify(ssl_, SSL_VERIFY_NONE, nullptr);
}

// ----- Traffic -----

SSLStatus SSLContext::handshake() {
    if (!readFunc_ || !writeFunc_) return SSLStatus::ParamError;
    // SSL_get_error looks at the thread's error queue, where an entry left by another call could
    // turn a plain wait into a failure.
    ERR_clear_error();
    const int result = SSL_do_handshake(ssl_);
    if (result == 1) return SSLStatus::Success;
    return statusOfFailure(result);
}

SSLStatus SSLContext::read(void* data, std::size_t dataLength, std::size_t* processed) {
    *processed = 0;
    // Passed on, an empty read could give a result of 0, which would be handled as a failure
    // below.
    if (dataLength == 0) return SSLStatus::Success;
    ERR_clear_error();
    // OpenSSL takes an int, so a longer request is shortened, and processed tells how much came.
    const int result = SSL_read(ssl_, data, int(std::min<std::size_t>(dataLength, INT_MAX)));
    if (result > 0) {
        *processed = std::size_t(result);
        return SSLStatus::Success;
    }
    return statusOfFailure(result);
}

SSLStatus SSLContext::write(const void* data, std::size_t dataLength, std::size_t* processed) {
    *processed = 0;
    if (!data || dataLength == 0) {
        // With nothing held, an empty write has nothing to do.
        if (!heldData_) return SSLStatus::Success;
        // OpenSSL asks for the very call that would have blocked.
        data = heldData_;
        dataLength = heldLength_;
    }
    ERR_clear_error();
    const int result = SSL_write(ssl_, data, int(std::min<std::size_t>(dataLength, INT_MAX)));
    // After a retry, processed counts the held bytes: if 5000 were held, a write without data
    // reports 5000.
    if (result > 0) {
        heldData_ = nullptr;
        heldLength_ = 0;
        *processed = std::size_t(result);
        return SSLStatus::Success;
    }
    const SSLStatus status = statusOfFailure(result);
    if (status == SSLStatus::WouldBlock) {
        // Only the pointer and the length are kept. The caller must leave the bytes in place and
        // unchanged until they are out, and until then call again without data.
        heldData_ = data;
        heldLength_ = dataLength;
    }
    return status;
}

// These bytes have already left the descriptor, so it will not signal them; a reader has to ask
// here before it waits.
std::size_t SSLContext::bufferedReadSize() const { return std::size_t(std::max(SSL_pending(ssl_), 0)); }

SSLStatus SSLContext::close() {
    // OpenSSL does not allow a shutdown after a fatal error, and before the handshake is complete
    // there is no session to end.
    if (failed_ || !SSL_is_init_finished(ssl_)) return SSLStatus::Success;
    ERR_clear_error();
    // One call sends the closing alert without waiting for the peer's. Its result is ignored, so a
    // closing that cannot be sent still reports Success.
    SSL_shutdown(ssl_);
    ERR_clear_error();
    return SSLStatus::Success;
}

SSLStatus SSLContext::statusOfFailure(int result) {
    // Has to come first, because it reads the error queue that is cleared below.
    const int error = SSL_get_error(ssl_, result);
    // Either direction can block in any call: a read may have to send first, and a write may have
    // to receive.
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return SSLStatus::WouldBlock;
    // An orderly end does not set failed_, so close() can still send this side's closing alert.
    if (error == SSL_ERROR_ZERO_RETURN) return SSLStatus::ClosedGraceful;
    failed_ = true;
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    // The order matters: a lost connection explains whatever followed it, and verifyError_ is more
    // exact than OpenSSL's general code. An expired certificate thus gives CertExpired, not
    // XCertChainInvalid.
    if (lastIOStatus_ == SSLStatus::ClosedAbort) return SSLStatus::ClosedAbort;
    if (verifyError_ != 0) return statusOfVerification(verifyError_);
    if (ERR_GET_LIB(code) == ERR_LIB_SSL) {
        switch (ERR_GET_REASON(code)) {
        case SSL_R_UNSUPPORTED_PROTOCOL:
        case SSL_R_NO_PROTOCOLS_AVAILABLE:
        case SSL_R_VERSION_TOO_LOW:
        case SSL_R_VERSION_TOO_HIGH:
        case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
        case SSL_R_NO_SHARED_CIPHER:
        case SSL_R_NO_CIPHERS_AVAILABLE:
        case SSL_R_NO_SUITABLE_SIGNATURE_ALGORITHM:
        case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
            return SSLStatus::Negotiation;
        // The end of the stream can arrive as this reason code instead of as a system failure, and
        // both give the same status.
        case SSL_R_UNEXPECTED_EOF_WHILE_READING:
            return SSLStatus::ClosedAbort;
        case SSL_R_CERTIFICATE_VERIFY_FAILED:
            return SSLStatus::XCertChainInvalid;
        default:
            // OpenSSL reports an alert from the peer as this offset, 1000, plus the alert's
            // number: alert 48 arrives as 1048. The alerts for a failed handshake and for the
            // protocol version were already taken as Negotiation above.
            if (ERR_GET_REASON(code) >= SSL_AD_REASON_OFFSET) return SSLStatus::FatalAlert;
        }
    }
    // A bare system failure: the connection went away under the session.
    if (error == SSL_ERROR_SYSCALL) return SSLStatus::ClosedAbort;
    return SSLStatus::Protocol;
}
