#include "foundation/NSData+AES256.h"

#include <cstdint>

#include <unicode/ustring.h>

#include "foundation/NSData+Base64.h"
#include "platform/crypto/Cipher.h"

namespace {

std::optional<Bytes> crypt(CipherOperation operation, const Bytes& data, const std::string& key) {
    const ByteView keyBytes(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    Bytes output;
    if (Cipher::crypt(operation, CipherAlgorithm::AES, CipherOptionPKCS7Padding, keyBytes, AES256KeySize, {}, data,
                      output) != CipherStatus::Success)
        return std::nullopt;
    return output;
}

bool isUTF8(const Bytes& bytes) {
    if (bytes.size() > INT32_MAX) return false;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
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
    return base64EncodedString(*encrypted);
}

std::optional<std::string> AES256DecryptWithKey(const std::string& text, const std::string& key) {
    std::optional<Bytes> data = dataWithBase64EncodedString(text);
    if (!data) return std::nullopt;
    std::optional<Bytes> decrypted = AES256DecryptWithKey(*data, key);
    if (!decrypted || !isUTF8(*decrypted)) return std::nullopt;
    return std::string(decrypted->begin(), decrypted->end());
}
