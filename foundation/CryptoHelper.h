#pragma once

// Password-based encryption of texts into Base64 text of the encrypted data format (AES-256
// settings): the stored form of server passwords.

#include <optional>
#include <string>

class CryptoHelper {
public:
    // nullopt if encryption fails.
    static std::optional<std::string> encrypt(const std::string& text, const std::string& secret);
    // The empty text stays empty. Anything else that does not decrypt to UTF-8 text under the
    // secret (damaged, cut short, another password) is nullopt, never "".
    static std::optional<std::string> decrypt(const std::string& text, const std::string& secret);

    // The same under the application's own password.
    static std::optional<std::string> encrypt(const std::string& text);
    static std::optional<std::string> decrypt(const std::string& text);
};
