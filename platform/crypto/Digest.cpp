/*
 * Computes MD5 and SHA-1 through one template that takes the OpenSSL algorithm and the expected
 * length, and raises an exception when the two disagree.
 */
#include "platform/crypto/Digest.h"

#include <openssl/evp.h>

#include "platform/foundation/NSException.h"

namespace {

template <std::size_t Length>
std::array<std::uint8_t, Length> digest(ByteView data, const EVP_MD* algorithm) {
    std::array<std::uint8_t, Length> out{};
    unsigned int length = 0;
    static const std::uint8_t nothing = 0;
    // An empty span may carry a null pointer, so OpenSSL gets the address of a real byte with
    // length 0.
    if (EVP_Digest(data.empty() ? &nothing : data.data(), data.size(), out.data(), &length, algorithm, nullptr) != 1 ||
        length != Length)
        NSException::raise(NSInternalInconsistencyException, "Unable to compute digest");
    return out;
}

}  // namespace

std::array<std::uint8_t, Digest::MD5Length> Digest::MD5(ByteView data) {
    return digest<MD5Length>(data, EVP_md5());
}

std::array<std::uint8_t, Digest::SHA1Length> Digest::SHA1(ByteView data) {
    return digest<SHA1Length>(data, EVP_sha1());
}
