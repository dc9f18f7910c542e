#include "foundation/CryptoHelper.h"

#include <cstdint>

#include <openssl/crypto.h>
#include <unicode/ustring.h>

#include "foundation/DataDecryptor.h"
#include "foundation/DataEncryptor.h"

namespace {

// Compiled into the program, so it hides stored passwords from a casual look at the store,
// nothing more. Every stored password was written under it: it cannot change.
constexpr const char* applicationPassword = "Qm7rTwk2PxLdv9Z";

bool isUTF8(const Bytes& bytes) {
    if (bytes.size() > INT32_MAX) return false;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

}  // namespace

std::optional<std::string> CryptoHelper::encrypt(const std::string& text, const std::string& secret) {
    return DataEncryptor::encryptString(Bytes(text.begin(), text.end()), DataCipherSettings::AES256(), secret);
}

std::optional<std::string> CryptoHelper::decrypt(const std::string& text, const std::string& secret) {
    // No password stored: nothing to decrypt, and nothing wrong.
    if (text.empty()) return std::string();
    std::optional<Bytes> data = DataDecryptor::decryptString(text, secret);
    if (!data) return std::nullopt;
    std::optional<std::string> result;
    if (isUTF8(*data)) result.emplace(data->begin(), data->end());
    if (!data->empty()) OPENSSL_cleanse(data->data(), data->size());
    return result;
}

std::optional<std::string> CryptoHelper::encrypt(const std::string& text) {
    return encrypt(text, applicationPassword);
}

std::optional<std::string> CryptoHelper::decrypt(const std::string& text) {
    return decrypt(text, applicationPassword);
}
