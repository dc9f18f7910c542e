#pragma once

// The log-on form of a password (encrypted under the bridge session token), raw AES-128 and
// the MD5 digest as upper-case hexadecimal bytes.

#include <optional>
#include <string>

#include "platform/crypto/Cipher.h"
#include "platform/foundation/Value.h"

class StringEncryption {
public:
    // CryptoHelper::encrypt of the text with the first 16 characters of the key as the
    // password. A key of fewer than 16 characters (no session token yet) gives nullopt.
    static std::optional<std::string> EncryptString(const std::string& text, const std::string& key);
    // Raw AES-128 decryption (PKCS#7) of the text's UTF-8 bytes under the first 16 characters
    // of the key, read as UTF-8; nullopt on failure.
    static std::optional<std::string> DecryptString(const std::string& text, const std::string& key);

    // AES-128 under the first 16 bytes of the key (zero-filled when shorter) with a zero IV;
    // CBC unless `padding` holds the ECB option. On encryption a value other than ECB is
    // rewritten first: PKCS#7 when the length is not a multiple of 16, none when it is.
    // nullopt when the last block fails (bad padding, or a partial block without padding).
    std::optional<Bytes> encrypt(const Bytes& data, const Bytes& key, CipherOptions* padding) const;
    std::optional<Bytes> decrypt(const Bytes& data, const Bytes& key, CipherOptions* padding) const;
    // operation 0 encrypts, 1 decrypts.
    std::optional<Bytes> doCipher(const Bytes& data, const Bytes& key, int operation, CipherOptions* padding) const;

    // The UTF-8 bytes of the 32 upper-case hexadecimal digits of the MD5 digest of the text.
    Bytes md5data(const std::string& text) const;
};
