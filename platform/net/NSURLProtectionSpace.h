#pragma once

// Where a challenge comes from: host, port, protocol and the kind of authentication asked.

#include <string>

inline constexpr const char* NSURLAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";
inline constexpr const char* NSURLAuthenticationMethodClientCertificate = "NSURLAuthenticationMethodClientCertificate";
inline constexpr const char* NSURLAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
inline constexpr const char* NSURLAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";

struct NSURLProtectionSpace {
    std::string host;
    int port = 0;
    std::string protocol;  // "https"
    std::string authenticationMethod;
};
