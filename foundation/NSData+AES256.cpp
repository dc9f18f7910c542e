/*
 * Encrypts and decrypts through one helper that turns a cipher failure into nullopt. The text
 * overloads wrap the byte ones: encrypting runs the cipher and then Base64, while decrypting
 * undoes those steps in reverse order and ends with a UTF-8 check.
 */
#include "foundation/NSData+AES256.h"

#include <cstdint>


#include "foundation/NSData+Base64.h"
#include "platform/crypto/Cipher.h"
#include "platform/foundation/UTF8.h"

namespace {

std::optional<Bytes> crypt(CipherOperation operation, const Bytes& data, const std::string& key) {
    const ByteView keyBytes(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    Bytes output;
    if (Cipher::crypt(operation, CipherAlgorithm::AES, CipherOptionPKCS7Padding, keyBytes, AES256KeySize, {}, data,
                      output) != CipherStatus::Success)
        return std::nullopt;
    return output;
}

}  // namespace

std::optional<Bytes> AES256EncryptWithKey(const Bytes& data, const std::string& key) {
    return crypt(CipherOperation::Encrypt, data, key);
}

std::optional<Bytes> AES256DecryptWithKey(const Bytes& data, const std::string& key) {
    return crypt(CipherOperation::Decrypt, data, key);
}

std::optional<std::string> AES256EncryptWithKey(const std::string& text, const std::string& key) {
    std::optional<Bytes> encrypted = AES256EncryptWithKey(Bytes(text.begin(), text.end()), key);
    if (!encrypted) return std::nullopt;
    // PKCS#7 padding makes even an empty text one 16-byte block, so the encoder, which answers
    // nullopt for empty data, has bytes to work on.
    return base64EncodedString(*encrypted);
}

std::optional<std::string> AES256DecryptWithKey(const std::string& text, const std::string& key) {
    std::optional<Bytes> data = dataWithBase64EncodedString(text);
    if (!data) return std::nullopt;
    std::optional<Bytes> decrypted = AES256DecryptWithKey(*data, key);
    // A wrong key can by chance leave valid padding, so the bytes must also be UTF-8 before they
    // become a string.
    if (!decrypted || !isValidUTF8(*decrypted)) return std::nullopt;
    return std::string(decrypted->begin(), decrypted->end());
}
