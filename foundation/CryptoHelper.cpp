#include "foundation/CryptoHelper.h"

#include <cstdint>

#include <openssl/crypto.h>

#include "foundation/DataDecryptor.h"
#include "foundation/DataEncryptor.h"
#include "platform/foundation/UTF8.h"

namespace {

// Compiled into the program, so it hides stored passwords from a casual look at the store,
// nothing more. Every stored password was written under it: it cannot change.
constexpr const char* applicationPassword = "Qm7rTwk2PxLdv9Z";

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
    if (isValidUTF8(*data)) result.emplace(data->begin(), data->end());
    if (!data->empty()) OPENSSL_cleanse(data->data(), data->size());
    return result;
}

std::optional<std::string> CryptoHelper::encrypt(const std::string& text) {
    return encrypt(text, applicationPassword);
}

std::optional<std::string> CryptoHelper::decrypt(const std::string& text) {
    return decrypt(text, applicationPassword);
}
