#pragma once

// One X.509 certificate, as the TLS settings carry it (after the identity in the certificate
// list of a socket's own side).

#include <memory>
#include <string_view>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

struct x509_st;

class SecCertificate : public Object {
public:
    // From the certificate's DER bytes; null when they are not one.
    static std::shared_ptr<SecCertificate> createWithData(const Bytes& data);
    // The first certificate of PEM text; null when there is none.
    static std::shared_ptr<SecCertificate> createWithPEM(std::string_view pem);

    ~SecCertificate() override;
    SecCertificate(const SecCertificate&) = delete;
    SecCertificate& operator=(const SecCertificate&) = delete;

    x509_st* certificate() const { return certificate_; }

private:
    explicit SecCertificate(x509_st* certificate) : certificate_(certificate) {}

    x509_st* certificate_;
};
