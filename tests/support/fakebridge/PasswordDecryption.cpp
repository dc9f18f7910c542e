/*
 * Undoes the client's password encryption step by step: Base64 to bytes, checks on size and
 * leading bytes, authentication of the ciphertext, then decryption. keyFor runs twice with the
 * same password but different salts, giving one key for the HMAC and another for the cipher. A
 * failed step ends in std::nullopt, so the caller cannot tell a malformed text from a wrong
 * password.
 */
#include "tests/support/fakebridge/PasswordDecryption.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t saltSize = 8;
constexpr std::size_t ivSize = 16;
constexpr std::size_t keySize = 32;
constexpr std::size_t macSize = 32;
// 2 + 16 + 16 = 34 bytes stand before the ciphertext.
constexpr std::size_t headerSize = 2 + 2 * saltSize + ivSize;
constexpr int rounds = 10000;

std::optional<Bytes> fromBase64(const std::string& text) {
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> context(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
    if (!context) return std::nullopt;
    // Four characters decode to at most three bytes, and the spare bytes cover a remainder: 112
    // characters get room for 87 bytes, though they decode to no more than 84.
    Bytes bytes(text.size() / 4 * 3 + 3);
    int length = 0;
    int last = 0;
    EVP_DecodeInit(context.get());
    // Only a negative result is an error here; the decoder also returns 0 when it has met the end
    // of the data.
    if (EVP_DecodeUpdate(context.get(), bytes.data(), &length, reinterpret_cast<const unsigned char*>(text.data()), int(text.size())) < 0 ||
        EVP_DecodeFinal(context.get(), bytes.data() + length, &last) < 0)
        return std::nullopt;
    bytes.resize(std::size_t(length + last));
    return bytes;
}

// The password's key for a salt. The format takes as many leading UTF-8 bytes of the password
// as it has UTF-16 code units: all of them for the ASCII the application sends.
Bytes keyFor(const std::string& password, const unsigned char* salt) {
    // Counts UTF-16 units from the UTF-8 bytes. "é" is two bytes but one unit, so only its first
    // byte enters the key; a four-byte emoji counts as two units and gives two bytes.
    std::size_t units = 0;
    for (unsigned char c : password) {
        if ((c & 0xC0) != 0x80) ++units;  // a character starts
        if ((c & 0xF8) == 0xF0) ++units;  // beyond the basic plane: a surrogate pair
    }
    Bytes key(keySize);
    // On malformed UTF-8 the units can outnumber the bytes, as a lone F0 counts twice, so the
    // minimum keeps the read inside the password.
    PKCS5_PBKDF2_HMAC(password.data(), int(std::min(units, password.size())), salt, int(saltSize), rounds, EVP_sha1(),
                      int(keySize), key.data());
    return key;
}

std::optional<std::string> decipher(const Bytes& key, const unsigned char* iv, const unsigned char* data, std::size_t size) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1) return std::nullopt;
    // The cipher may write up to one block more than its input, hence the extra 16 bytes.
    std::string clear(size + ivSize, '\0');
    int length = 0;
    int last = 0;
    auto* out = reinterpret_cast<unsigned char*>(clear.data());
    // The last block is held back until the final call, which checks and removes the padding. For
    // one block holding "secret" the update yields 0 bytes and the final call 6.
    if (EVP_DecryptUpdate(context.get(), out, &length, data, int(size)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + length, &last) != 1)
        return std::nullopt;
    clear.resize(std::size_t(length + last));
    return clear;
}

}  // namespace

std::optional<std::string> decryptPassword(const std::string& base64Text, const std::string& password) {
    const std::optional<Bytes> data = fromBase64(base64Text);
    // The size is tested first, so the two leading bytes can be read and the subtraction below
    // cannot wrap. The least is 34 + 16 + 32 = 82 bytes, since padding makes even an empty
    // password one block.
    if (!data || data->size() < headerSize + ivSize + macSize || (*data)[0] != 1 || !((*data)[1] & 1)) return std::nullopt;
    const unsigned char* encryptionSalt = data->data() + 2;
    const unsigned char* macSalt = encryptionSalt + saltSize;
    const unsigned char* iv = macSalt + saltSize;
    const unsigned char* ciphertext = data->data() + headerSize;
    const std::size_t ciphertextSize = data->size() - headerSize - macSize;
    // CBC with padding yields whole blocks only.
    if (ciphertextSize % ivSize != 0) return std::nullopt;

    const Bytes macKey = keyFor(password, macSalt);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    // The HMAC key comes from the password, so a wrong password is caught here, before anything is
    // decrypted.
    if (!HMAC(EVP_sha256(), macKey.data(), int(macKey.size()), ciphertext, ciphertextSize, mac, &macLength) || macLength != macSize ||
        CRYPTO_memcmp(mac, ciphertext + ciphertextSize, macSize) != 0)
        return std::nullopt;
    return decipher(keyFor(password, encryptionSalt), iv, ciphertext, ciphertextSize);
}
