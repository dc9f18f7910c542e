#pragma once

// The process's store of credentials: for each protection space, the credentials by user
// name, one of which may be the space's default. A connection whose delegate lets it use the
// store answers a server's password challenge with the space's default credential when the
// delegate leaves the answer to it, and keeps there a credential it was given that may be
// kept (its persistence is not None) once the server took it.
//
// Kept in memory for the life of the process: there is no keychain to keep a permanent
// credential beyond it. Used from any thread.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/NSURLCredential.h"
#include "platform/net/NSURLProtectionSpace.h"

class NSURLCredentialStorage {
public:
    static NSURLCredentialStorage& sharedCredentialStorage();

    // The space's credentials by user name.
    std::map<std::string, NSURLCredential> credentialsForProtectionSpace(const NSURLProtectionSpace& space) const;
    std::optional<NSURLCredential> defaultCredentialForProtectionSpace(const NSURLProtectionSpace& space) const;

    // Keeps the credential for its user in the space, replacing one kept for that user. A
    // credential that may not be kept (persistence None), or that is no password, is not.
    void setCredential(const NSURLCredential& credential, const NSURLProtectionSpace& space);
    // As setCredential, and makes it the space's default.
    void setDefaultCredential(const NSURLCredential& credential, const NSURLProtectionSpace& space);
    // Forgets the credential kept for its user in the space (and that it was the default).
    void removeCredential(const NSURLCredential& credential, const NSURLProtectionSpace& space);

private:
    struct Space {
        NSURLProtectionSpace space;
        std::map<std::string, NSURLCredential> byUser;
        std::optional<std::string> defaultUser;
    };

    NSURLCredentialStorage() = default;
    // With mutex_ held; nullptr when the space holds nothing.
    Space* find(const NSURLProtectionSpace& space);
    const Space* find(const NSURLProtectionSpace& space) const;
    // With mutex_ held; false when the credential may not be kept.
    bool keep(const NSURLCredential& credential, const NSURLProtectionSpace& space);

    mutable std::mutex mutex_;  // guards spaces_: challenges read it on the network thread, callers write it anywhere
    std::vector<Space> spaces_;
};
