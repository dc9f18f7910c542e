/*
 * Reads a certificate and a private key from separate PEM texts and, only if the key matches the
 * certificate, hands both to one object that frees them together.
 */
#include "webserver/socket/SecIdentity.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

template <class Result, class Reader>
Result* readPEM(std::string_view pem, Reader reader) {
    BIO* text = BIO_new_mem_buf(pem.data(), int(pem.size()));
    if (!text) return nullptr;
    Result* result = reader(text, nullptr, nullptr, nullptr);
    // The parsed result does not refer to the BIO, so it outlives this call.
    BIO_free(text);
    return result;
}

}  // namespace

std::shared_ptr<SecIdentity> SecIdentity::createWithPEM(std::string_view certificatePEM,
                                                        std::string_view privateKeyPEM) {
    X509* certificate = readPEM<X509>(certificatePEM, PEM_read_bio_X509);
    EVP_PKEY* privateKey = readPEM<EVP_PKEY>(privateKeyPEM, PEM_read_bio_PrivateKey);
    // One read may have succeeded without the other; both free functions accept null, so one
    // branch covers each case.
    if (!certificate || !privateKey || X509_check_private_key(certificate, privateKey) != 1) {
        X509_free(certificate);
        EVP_PKEY_free(privateKey);
        return nullptr;
    }
    return std::shared_ptr<SecIdentity>(new SecIdentity(certificate, privateKey));
}

SecIdentity::~SecIdentity() {
    X509_free(certificate_);
    EVP_PKEY_free(privateKey_);
}
