#pragma once

// A question a connection puts to its delegate, answered through the challenge itself (the
// platform's challenge sender).
//
// The only challenge raised is server trust, for an HTTPS request, and it is raised before the
// transfer begins: libcurl judges the certificate during the handshake and cannot stop to ask,
// so the answer must be given before the delegate call returns. An unanswered challenge gets
// the default handling: the certificate is validated as usual.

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
