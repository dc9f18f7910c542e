/*
 * Derives a key from a password and salt with OpenSSL's PBKDF2, after mapping the algorithm number
 * to a digest and checking that the sizes fit OpenSSL's int parameters.
 */
#include "platform/crypto/KeyDerivation.h"

#include <algorithm>
#include <climits>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

const EVP_MD* digestFor(PseudoRandomAlgorithm algorithm) {
    switch (algorithm) {
    case PseudoRandomAlgorithm::HMACSHA1: return EVP_sha1();
    case PseudoRandomAlgorithm::HMACSHA224: return EVP_sha224();
    case PseudoRandomAlgorithm::HMACSHA256: return EVP_sha256();
    case PseudoRandomAlgorithm::HMACSHA384: return EVP_sha384();
    case PseudoRandomAlgorithm::HMACSHA512: return EVP_sha512();
    }
    // Reached when the caller cast a number outside the enumerators; PBKDF2 turns the null into
    // ParamError.
    return nullptr;
}

}  // namespace

CipherStatus KeyDerivation::PBKDF2(ByteView password, ByteView salt, PseudoRandomAlgorithm algorithm,
                                   std::uint32_t rounds, std::span<std::uint8_t> derivedKey) {
    const EVP_MD* digest = digestFor(algorithm);
    // The limits must hold before the int casts below: a larger size or round count would be
    // narrowed to a different, possibly negative, number.
    if (!digest || rounds == 0 || rounds > INT_MAX || derivedKey.empty() || derivedKey.size() > INT_MAX ||
        password.size() > INT_MAX || salt.size() > INT_MAX)
        return CipherStatus::ParamError;
    static const std::uint8_t nothing = 0;
    // Empty spans may have null data, so an empty password or salt is passed as a valid pointer
    // with length 0.
    const int ok = PKCS5_PBKDF2_HMAC(password.empty() ? reinterpret_cast<const char*>(&nothing)
                                                      : reinterpret_cast<const char*>(password.data()),
                                     int(password.size()), salt.empty() ? &nothing : salt.data(), int(salt.size()),
                                     int(rounds), digest, int(derivedKey.size()), derivedKey.data());
    if (ok != 1) {
        OPENSSL_cleanse(derivedKey.data(), derivedKey.size());
        return CipherStatus::ParamError;
    }
    return CipherStatus::Success;
}
