/*
 * Runs AES through OpenSSL's EVP interface, as a stream or as a one-shot call. create checks the
 * parameters, copies key and IV into fixed-size buffers and hands an initialised context to the
 * new object; update then takes input in any number of pieces and finish closes the stream. The
 * count of pending bytes in the context ties them together: update maintains it, while
 * outputLength and finish derive buffer sizes and alignment from it. The overloads taking Bytes
 * grow the container to the upper bound, call the span version and trim to what was written.
 */
#include "platform/crypto/Cipher.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

// Fetched once: an implicit fetch on every initialisation costs a lock and a lookup.
const EVP_CIPHER* aesCipher(std::size_t keySize, bool ecb) {
    // The order matters: CBC by rising key size, then ECB in the same order, as the index below
    // relies on it. A fetch that fails leaves a null entry, which create reports as ParamError.
    static const std::array<EVP_CIPHER*, 6> ciphers = {
        EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr), EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr),
        EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr), EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr),
        EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr), EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr),
    };
    std::size_t index;
    switch (keySize) {
    case 16: index = 0; break;
    case 24: index = 1; break;
    case 32: index = 2; break;
    default: return nullptr;
    }
    // A 32-byte key in ECB mode gives 2 + 3 = 5, the AES-256-ECB entry.
    return ciphers[index + (ecb ? 3 : 0)];
}

// OpenSSL counts in int; larger inputs go through in slices of whole blocks.
constexpr std::size_t sliceLength = std::size_t(1) << 30;

}  // namespace

struct Cipher::Context {
    EVP_CIPHER_CTX* context = nullptr;
    CipherOperation operation = CipherOperation::Encrypt;
    bool padding = false;
    bool finished = false;
    // Bytes taken in and not yet given out: the partial block (and, when decrypting with
    // padding, the last whole block the cipher holds back until it sees the end).
    std::size_t pending = 0;

    // Freeing a null context is a no-op in OpenSSL, so this also suits a Context whose allocation
    // failed.
    ~Context() { EVP_CIPHER_CTX_free(context); }
};

Cipher::Cipher(std::unique_ptr<Context> context) : context_(std::move(context)) {}
// Defined here because the unique_ptr needs the complete Context type to destroy it.
Cipher::~Cipher() = default;

std::unique_ptr<Cipher> Cipher::create(CipherOperation operation, CipherAlgorithm algorithm, CipherOptions options,
                                       ByteView key, std::size_t keySize, ByteView iv, CipherStatus& status) {
    const bool ecb = options & CipherOptionECBMode;
    const EVP_CIPHER* cipher = algorithm == CipherAlgorithm::AES ? aesCipher(keySize, ecb) : nullptr;
    // The operation is checked as well, since an enum with a fixed underlying type can hold any
    // number cast to it.
    if (!cipher || (operation != CipherOperation::Encrypt && operation != CipherOperation::Decrypt)) {
        status = CipherStatus::ParamError;
        return nullptr;
    }

    auto context = std::make_unique<Context>();
    context->context = EVP_CIPHER_CTX_new();
    if (!context->context) {
        status = CipherStatus::MemoryFailure;
        return nullptr;
    }
    context->operation = operation;
    context->padding = options & CipherOptionPKCS7Padding;

    std::array<std::uint8_t, AES256KeySize> keyBytes{};
    // keySize is 16, 24 or 32 by now, because aesCipher returned a cipher for it, so the copy fits
    // the 32-byte buffer.
    std::copy_n(key.begin(), std::min(key.size(), keySize), keyBytes.begin());
    std::array<std::uint8_t, AESBlockSize> ivBytes{};
    std::copy_n(iv.begin(), std::min(iv.size(), ivBytes.size()), ivBytes.begin());
    const int ok = EVP_CipherInit_ex2(context->context, cipher, keyBytes.data(), ecb ? nullptr : ivBytes.data(),
                                      operation == CipherOperation::Encrypt ? 1 : 0, nullptr);
    // The context holds its own key schedule from here on. Wiping before the result is examined
    // covers the failure path too.
    OPENSSL_cleanse(keyBytes.data(), keyBytes.size());
    if (ok != 1) {
        status = CipherStatus::ParamError;
        return nullptr;
    }
    // OpenSSL pads by default, so unpadded mode has to be switched on explicitly.
    EVP_CIPHER_CTX_set_padding(context->context, context->padding ? 1 : 0);
    status = CipherStatus::Success;
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<Cipher>(new Cipher(std::move(context)));
}

std::size_t Cipher::outputLength(std::size_t inputLength, bool final) const {
    // With 5 bytes pending and 30 more coming, total is 35: update needs room for 32, padded
    // encryption to the end needs 48, and the other modes need 35.
    const std::size_t total = context_->pending + inputLength;
    // An upper bound: padded decryption may hold back a whole block and write 16 bytes less than
    // this.
    if (!final) return total - total % AESBlockSize;
    // Padding adds between 1 and 16 bytes, so a total of 32 becomes 48, not 32.
    if (context_->operation == CipherOperation::Encrypt && context_->padding)
        return (total / AESBlockSize + 1) * AESBlockSize;
    return total;
}

CipherStatus Cipher::update(ByteView input, std::span<std::uint8_t> output, std::size_t& written) {
    written = 0;
    Context& c = *context_;
    if (c.finished) return CipherStatus::ParamError;
    // Tested before the context is touched, so the caller can retry the same input with a larger
    // buffer.
    if (output.size() < outputLength(input.size(), false)) return CipherStatus::BufferTooSmall;
    std::size_t offset = 0;
    while (offset < input.size()) {
        // The slice length of 2^30 fits an int and is a multiple of 16, so slicing leaves the
        // block alignment unchanged.
        const std::size_t length = std::min(sliceLength, input.size() - offset);
        int produced = 0;
        if (EVP_CipherUpdate(c.context, output.data() + written, &produced, input.data() + offset, int(length)) != 1)
            return CipherStatus::ParamError;
        offset += length;
        written += std::size_t(produced);
        // Adding before subtracting keeps the unsigned value from wrapping: 5 pending, 30 taken in
        // and 32 produced leave 3.
        c.pending = c.pending + length - std::size_t(produced);
    }
    return CipherStatus::Success;
}

CipherStatus Cipher::finish(std::span<std::uint8_t> output, std::size_t& written) {
    written = 0;
    Context& c = *context_;
    if (c.finished) return CipherStatus::ParamError;
    if (output.size() < outputLength(0, true)) return CipherStatus::BufferTooSmall;
    // Set after the size check, so BufferTooSmall can be retried, but before the work, so any
    // other failure also ends the stream.
    c.finished = true;
    const bool decryptWithPadding = c.operation == CipherOperation::Decrypt && c.padding;
    // Padded encryption is the one mode that may end on a partial block, since the padding fills
    // it up.
    if (c.pending % AESBlockSize != 0 && (!c.padding || decryptWithPadding)) return CipherStatus::AlignmentError;
    // The cipher writes to its output even when it then rejects the padding.
    std::array<std::uint8_t, AESBlockSize> last{};
    int produced = 0;
    const int ok = EVP_CipherFinal_ex(c.context, last.data(), &produced);
    if (ok != 1) {
        OPENSSL_cleanse(last.data(), last.size());
        return decryptWithPadding ? CipherStatus::DecodeError : CipherStatus::AlignmentError;
    }
    std::copy_n(last.begin(), produced, output.begin());
    OPENSSL_cleanse(last.data(), last.size());
    written = std::size_t(produced);
    c.pending = 0;
    return CipherStatus::Success;
}

CipherStatus Cipher::update(ByteView input, Bytes& output) {
    const std::size_t start = output.size();
    output.resize(start + outputLength(input.size(), false));
    std::size_t written = 0;
    const CipherStatus status = update(input, std::span(output).subspan(start), written);
    output.resize(start + written);
    return status;
}

CipherStatus Cipher::finish(Bytes& output) {
    const std::size_t start = output.size();
    output.resize(start + outputLength(0, true));
    std::size_t written = 0;
    const CipherStatus status = finish(std::span(output).subspan(start), written);
    output.resize(start + written);
    return status;
}

CipherStatus Cipher::crypt(CipherOperation operation, CipherAlgorithm algorithm, CipherOptions options, ByteView key,
                           std::size_t keySize, ByteView iv, ByteView input, std::span<std::uint8_t> output,
                           std::size_t& written) {
    written = 0;
    CipherStatus status;
    auto cipher = create(operation, algorithm, options, key, keySize, iv, status);
    if (!cipher) return status;
    // Checking the room for the whole result up front means neither update nor finish can run out
    // of space halfway.
    if (output.size() < cipher->outputLength(input.size(), true)) return CipherStatus::BufferTooSmall;
    std::size_t first = 0;
    status = cipher->update(input, output, first);
    if (status != CipherStatus::Success) return status;
    std::size_t last = 0;
    status = cipher->finish(output.subspan(first), last);
    if (status != CipherStatus::Success) {
        // The blocks update already wrote may be plaintext whose final padding turned out to be
        // bad, so they are wiped from the caller's buffer.
        if (first) OPENSSL_cleanse(output.data(), first);
        return status;
    }
    written = first + last;
    return CipherStatus::Success;
}

CipherStatus Cipher::crypt(CipherOperation operation, CipherAlgorithm algorithm, CipherOptions options, ByteView key,
                           std::size_t keySize, ByteView iv, ByteView input, Bytes& output) {
    // One extra block covers the worst case, padded encryption of whole blocks: 32 bytes of input
    // give 48.
    output.assign(input.size() + AESBlockSize, 0);
    std::size_t written = 0;
    const CipherStatus status = crypt(operation, algorithm, options, key, keySize, iv, input, output, written);
    output.resize(written);
    return status;
}
