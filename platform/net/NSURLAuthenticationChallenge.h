#pragma once

// A question a connection puts to its delegate, answered through the challenge itself (the
// platform's challenge sender) before the delegate call returns.
//
// Two challenges are raised:
// - server trust, for an HTTPS request, before the transfer begins: libcurl judges the
//   certificate during the handshake and cannot stop to ask. The default handling validates
//   the certificate as usual.
// - a server's password (NSURLAuthenticationMethodHTTPBasic, in the realm it names), when it
//   answers 401 asking for Basic authentication. A credential sends the request again with
//   it; the previous failure count says how many were refused before. Going on without one
//   makes the 401 the response. The default handling tries the credential store's default
//   for the space, once, when the connection may use the store; else the 401 is the response.

#include <optional>

#include "platform/net/NSURLCredential.h"
#include "platform/net/NSURLProtectionSpace.h"

class NSURLAuthenticationChallenge {
public:
    enum class Disposition { None, UseCredential, ContinueWithoutCredential, PerformDefaultHandling, Cancel };

    NSURLAuthenticationChallenge(NSURLProtectionSpace space, long previousFailureCount)
        : space_(std::move(space)), previousFailureCount_(previousFailureCount) {}

    const NSURLProtectionSpace& protectionSpace() const { return space_; }
    long previousFailureCount() const { return previousFailureCount_; }

    void useCredential(NSURLCredential credential) {
        disposition_ = Disposition::UseCredential;
        credential_ = std::move(credential);
    }
    void continueWithoutCredential() { disposition_ = Disposition::ContinueWithoutCredential; }
    void performDefaultHandling() { disposition_ = Disposition::PerformDefaultHandling; }
    void cancelAuthenticationChallenge() { disposition_ = Disposition::Cancel; }

    Disposition disposition() const { return disposition_; }
    const std::optional<NSURLCredential>& credential() const { return credential_; }

private:
    NSURLProtectionSpace space_;
    long previousFailureCount_;
    Disposition disposition_ = Disposition::None;
    std::optional<NSURLCredential> credential_;
};
