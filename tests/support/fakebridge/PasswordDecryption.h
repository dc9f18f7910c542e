#pragma once

#include <optional>
#include <string>

// Reads a password the client encrypted for the bridge: Base64 text of the encrypted data
// format in its password form,
//     version 1 | options (bit 0 set) | encryption salt 8 | HMAC salt 8 | IV 16 | ciphertext | HMAC 32
// with both keys derived by PBKDF2-HMAC-SHA1 (10,000 rounds, 32 bytes), AES-256-CBC with
// PKCS#7 padding, and HMAC-SHA256 over the ciphertext alone. Written straight on libcrypto,
// apart from the application's own cipher classes, so that it checks them rather than
// repeating them. std::nullopt when the text does not read under the password.
std::optional<std::string> decryptPassword(const std::string& base64Text, const std::string& password);
