#pragma once

// Checks the credentials of a connection's requests against the password its connection
// supplies: Digest (MD5, quality of protection "auth") or Basic, as the connection selects.
// For Digest it keeps the server nonce this connection last accepted and the highest nonce
// count accepted with it, so a replayed answer fails. On the connection queue.

#include <cstdint>
#include <string>

class HTTPConnection;
class HTTPMessage;

class HTTPCredentialCheck {
public:
    bool isAuthenticated(const HTTPMessage& request, HTTPConnection& connection);

private:
    bool isAuthenticatedBasic(const HTTPMessage& request, HTTPConnection& connection) const;
    bool isAuthenticatedDigest(const HTTPMessage& request, HTTPConnection& connection);

    std::string nonce_;
    std::int64_t lastNC_ = 0;
};
