/*
 * Parses DER or PEM bytes into an OpenSSL X509 that the returned object owns and frees in its
 * destructor; a failed parse yields null before any object is made.
 */
#include "webserver/socket/SecCertificate.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

std::shared_ptr<SecCertificate> SecCertificate::createWithData(const Bytes& data) {
    const unsigned char* bytes = data.data();
    // d2i_X509 moves the pointer it is given past what it parsed, hence the local variable.
    X509* certificate = d2i_X509(nullptr, &bytes, long(data.size()));
    if (!certificate) return nullptr;
    return std::shared_ptr<SecCertificate>(new SecCertificate(certificate));
}

std::shared_ptr<SecCertificate> SecCertificate::createWithPEM(std::string_view pem) {
    BIO* text = BIO_new_mem_buf(pem.data(), int(pem.size()));
    if (!text) return nullptr;
    X509* certificate = PEM_read_bio_X509(text, nullptr, nullptr, nullptr);
    BIO_free(text);
    if (!certificate) return nullptr;
    return std::shared_ptr<SecCertificate>(new SecCertificate(certificate));
}

SecCertificate::~SecCertificate() { X509_free(certificate_); }
