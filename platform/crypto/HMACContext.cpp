/*
 * Computes HMAC-SHA256 with OpenSSL's EVP_MAC interface. The constructor keys a context, update
 * feeds it and finish extracts the code once; after that the finished flag makes both raise.
 * OpenSSL failures end in the same exception, so callers have no status to check.
 */
#include "platform/crypto/HMACContext.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "platform/foundation/NSException.h"

namespace {

EVP_MAC* hmacAlgorithm() {
    // Fetched once and kept for the life of the process; a failed fetch stays null and the
    // constructor raises each time.
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

[[noreturn]] void fail() {
    NSException::raise(NSInternalInconsistencyException, "Unable to compute HMAC");
}

}  // namespace

struct HMACContext::Context {
    EVP_MAC_CTX* context = nullptr;
    bool finished = false;
    ~Context() { EVP_MAC_CTX_free(context); }
};

HMACContext::HMACContext(ByteView key) : context_(std::make_unique<Context>()) {
    EVP_MAC* mac = hmacAlgorithm();
    context_->context = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    if (!context_->context) fail();
    // A writable array, because the parameter constructor takes a non-const char pointer; the
    // length 0 passed with it makes OpenSSL measure the string.
    char digest[] = "SHA256";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    // A null key would mean "keep the previous key"; the empty key needs a real pointer.
    static const std::uint8_t nothing = 0;
    if (EVP_MAC_init(context_->context, key.empty() ? &nothing : key.data(), key.size(), parameters) != 1) fail();
}

HMACContext::~HMACContext() = default;

void HMACContext::update(ByteView data) {
    if (context_->finished) fail();
    if (data.empty()) return;
    if (EVP_MAC_update(context_->context, data.data(), data.size()) != 1) fail();
}

std::array<std::uint8_t, HMACContext::SHA256Length> HMACContext::finish() {
    if (context_->finished) fail();
    // Set before the final call, so a context whose finalisation failed cannot be used again.
    context_->finished = true;
    std::array<std::uint8_t, SHA256Length> out{};
    std::size_t length = 0;
    if (EVP_MAC_final(context_->context, out.data(), &length, out.size()) != 1 || length != out.size()) fail();
    return out;
}

std::array<std::uint8_t, HMACContext::SHA256Length> HMACContext::SHA256(ByteView key, ByteView data) {
    HMACContext context(key);
    context.update(data);
    return context.finish();
}
