/*
 * Encrypts and decrypts text and raw bytes with AES-128 and gives MD5 digests as hexadecimal text.
 * The two string functions take different routes: EncryptString hands the text to CryptoHelper,
 * while DecryptString runs the raw cipher here. That one, encrypt and decrypt meet in doCipher,
 * which chooses the padding and reports failure as nullopt. No state is kept between calls.
 */
#include "foundation/StringEncryption.h"

#include <cstring>
#include <string>

#include "foundation/CryptoHelper.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/UTF16.h"
#include "platform/foundation/UTF8.h"

namespace {

// Sixteen ASCII characters make exactly the 16 bytes of an AES-128 key. Other characters take more
// bytes in UTF-8, and the cipher then uses the first 16 of them.
constexpr std::size_t keyCharacters = 16;

// The first characters of the key (`Left:`), counted in UTF-16 units as the platform counts.
std::string left(const std::string& text, std::size_t count) {
    return substringWithUTF16Range(text, NSMakeRange(0, count));
}

}  // namespace

std::optional<std::string> StringEncryption::EncryptString(const std::string& text, const std::string& key) {
    if (utf16Length(key) < keyCharacters) return std::nullopt;
    return CryptoHelper::encrypt(text, left(key, keyCharacters));
}

std::optional<std::string> StringEncryption::DecryptString(const std::string& text, const std::string& key) {
    const std::string password = left(key, keyCharacters);
    CipherOptions padding = CipherOptionPKCS7Padding;
    std::optional<Bytes> plaintext = StringEncryption().doCipher(Bytes(text.begin(), text.end()),
                                                                 Bytes(password.begin(), password.end()), 1, &padding);
    // A wrong key can still leave an ending that passes for padding, so bytes that are not UTF-8
    // count as a failure too.
    if (!plaintext || !isValidUTF8(*plaintext)) return std::nullopt;
    return std::string(plaintext->begin(), plaintext->end());
}

std::optional<Bytes> StringEncryption::encrypt(const Bytes& data, const Bytes& key, CipherOptions* padding) const {
    return doCipher(data, key, 0, padding);
}

std::optional<Bytes> StringEncryption::decrypt(const Bytes& data, const Bytes& key, CipherOptions* padding) const {
    return doCipher(data, key, 1, padding);
}

std::optional<Bytes> StringEncryption::doCipher(const Bytes& data, const Bytes& key, int operation,
                                                CipherOptions* padding) const {
    CipherOptions options = padding ? *padding : 0;
    // What a failed log-on's debug log needs to tell a short key or a wrong padding apart.
    logLine("doCipher: key length: " + std::to_string(key.size()));
    logLine("pkcs7: " + std::to_string(options));
    // The choice is written back because the ciphertext does not show it, and decryption needs the
    // same option. For example, 20 bytes leave a remainder of 4 and are padded to 32, while 32
    // bytes stay 32 without padding.
    if (operation == 0 && options != CipherOptionECBMode) {
        options = data.size() % AESBlockSize ? CipherOptionPKCS7Padding : 0;
        if (padding) *padding = options;
    }
    Bytes output;
    if (Cipher::crypt(operation == 0 ? CipherOperation::Encrypt : CipherOperation::Decrypt, CipherAlgorithm::AES,
                      options, key, AES128KeySize, {}, data, output) != CipherStatus::Success)
        return std::nullopt;
    return output;
}

Bytes StringEncryption::md5data(const std::string& text) const {
    // The length comes from strlen, so the digest covers the text up to its first zero byte.
    const auto digest =
        Digest::MD5(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), std::strlen(text.c_str())));
    static constexpr char digits[] = "0123456789ABCDEF";
    Bytes out;
    for (std::uint8_t byte : digest) {
        // High half first: the byte 0xAF becomes "A" and then "F".
        out.push_back(std::uint8_t(digits[byte >> 4]));
        out.push_back(std::uint8_t(digits[byte & 15]));
    }
    return out;
}
