#pragma once

// An answer to an authentication challenge: a user and password, or the server trust the
// challenge presented (accepting the server's certificate as it is). Its persistence says
// whether the credential store may keep it: never, or for the life of the process (there is
// no keychain here, so a permanent one is kept as long as one for the session).

#include <string>

enum class NSURLCredentialPersistence { None, ForSession, Permanent };

struct NSURLCredential {
    enum class Kind { Password, ServerTrust };

    static NSURLCredential credentialWithUser(std::string user, std::string password,
                                              NSURLCredentialPersistence persistence = NSURLCredentialPersistence::None) {
        return NSURLCredential{Kind::Password, std::move(user), std::move(password), persistence};
    }
    static NSURLCredential credentialForTrust() { return NSURLCredential{Kind::ServerTrust, {}, {}, NSURLCredentialPersistence::None}; }

    Kind kind = Kind::Password;
    std::string user;
    std::string password;
    NSURLCredentialPersistence persistence = NSURLCredentialPersistence::None;

    friend bool operator==(const NSURLCredential&, const NSURLCredential&) = default;
};
