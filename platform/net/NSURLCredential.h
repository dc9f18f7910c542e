#pragma once

// An answer to an authentication challenge: a user and password, or the server trust the
// challenge presented (accepting the server's certificate as it is).

#include <string>

struct NSURLCredential {
    enum class Kind { Password, ServerTrust };

    static NSURLCredential credentialWithUser(std::string user, std::string password) {
        return NSURLCredential{Kind::Password, std::move(user), std::move(password)};
    }
    static NSURLCredential credentialForTrust() { return NSURLCredential{Kind::ServerTrust, {}, {}}; }

    Kind kind = Kind::Password;
    std::string user;
    std::string password;
};
