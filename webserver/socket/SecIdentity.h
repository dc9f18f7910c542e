#pragma once

// A certificate with its private key: the identity a socket shows its peer, first in the
// certificate list of its TLS settings.

#include <memory>
#include <string_view>

#include "platform/foundation/Object.h"

struct x509_st;
struct evp_pkey_st;

class SecIdentity : public Object {
public:
    // The first certificate of one PEM text and the private key of another (unencrypted); null
    // when either is missing or the two do not belong together.
    static std::shared_ptr<SecIdentity> createWithPEM(std::string_view certificatePEM, std::string_view privateKeyPEM);

    ~SecIdentity() override;
    SecIdentity(const SecIdentity&) = delete;
    SecIdentity& operator=(const SecIdentity&) = delete;

    x509_st* certificate() const { return certificate_; }
    evp_pkey_st* privateKey() const { return privateKey_; }

private:
    SecIdentity(x509_st* certificate, evp_pkey_st* privateKey) : certificate_(certificate), privateKey_(privateKey) {}

    x509_st* certificate_;
    evp_pkey_st* privateKey_;
};
