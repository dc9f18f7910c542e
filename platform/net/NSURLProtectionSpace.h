#pragma once

// Where a challenge comes from: host, port, protocol, the kind of authentication asked and,
// for a server's password, the realm it names.

#include <string>

#include "platform/foundation/ASCIICase.h"

inline constexpr const char* NSURLAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";
inline constexpr const char* NSURLAuthenticationMethodClientCertificate = "NSURLAuthenticationMethodClientCertificate";
inline constexpr const char* NSURLAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
inline constexpr const char* NSURLAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";

struct NSURLProtectionSpace {
    std::string host;
    int port = 0;
    std::string protocol;  // "https"
    std::string authenticationMethod;
    std::string realm;  // "" when none was named

    // Host names compare without case, the rest exactly.
    friend bool operator==(const NSURLProtectionSpace& a, const NSURLProtectionSpace& b) {
        return lowercased(a.host) == lowercased(b.host) && a.port == b.port && a.protocol == b.protocol &&
               a.authenticationMethod == b.authenticationMethod && a.realm == b.realm;
    }
};
