/*
 * Wraps one cipher object and hands its output back as byte vectors of exactly the written length.
 * create checks the sizes and builds the cipher, addData is then called for each chunk in order,
 * and finishWithError once at the end. The calls share one output buffer, and the engine takes no
 * lock, so its user must keep the calls in sequence.
 */
#include "foundation/DataCipherEngine.h"

#include <openssl/crypto.h>

namespace {

void setCipherError(NSError* error, CipherStatus status) {
    if (error) *error = NSError(DataCipherErrorDomain, statusCode(status));
}

}  // namespace

std::shared_ptr<DataCipherEngine> DataCipherEngine::create(CipherOperation operation,
                                                           const DataCipherSettings& settings, const Bytes& key,
                                                           const Bytes& IV, NSError* error) {
    CipherStatus status = CipherStatus::ParamError;
    std::unique_ptr<Cipher> cryptor;
    // Sizes other than the AES block never reach the cipher; status is then still ParamError,
    // which becomes the reported error.
    if (settings.blockSize == AESBlockSize && settings.IVSize == AESBlockSize)
        cryptor = Cipher::create(operation, settings.algorithm, settings.options, key, key.size(), IV, status);
    if (!cryptor) {
        setCipherError(error, status);
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<DataCipherEngine>(new DataCipherEngine(std::move(cryptor)));
}

DataCipherEngine::DataCipherEngine(std::unique_ptr<Cipher> cryptor) : cryptor_(std::move(cryptor)) {}

DataCipherEngine::~DataCipherEngine() {
    if (!buffer_.empty()) OPENSSL_cleanse(buffer_.data(), buffer_.size());
}

std::optional<Bytes> DataCipherEngine::addData(const Bytes& data, NSError* error) {
    const std::size_t needed = cryptor_->outputLength(data.size(), true);
    if (buffer_.size() < needed) {
        // assign may move to a new allocation and free the old one, so plaintext from earlier
        // calls is overwritten first.
        if (!buffer_.empty()) OPENSSL_cleanse(buffer_.data(), buffer_.size());
        buffer_.assign(needed, 0);
    }
    std::size_t written = 0;
    const CipherStatus status = cryptor_->update(data, buffer_, written);
    if (status != CipherStatus::Success) {
        setCipherError(error, status);
        return std::nullopt;
    }
    // The buffer may be larger than this result and hold older bytes behind it, so only the
    // written part is copied. That can be nothing: CBC works in 16-byte blocks, so a first chunk
    // of 5 bytes gives no output yet.
    return Bytes(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(written));
}

std::optional<Bytes> DataCipherEngine::finishWithError(NSError* error) {
    const std::size_t needed = cryptor_->outputLength(0, true);
    if (buffer_.size() < needed) buffer_.resize(needed, 0);
    std::size_t written = 0;
    const CipherStatus status = cryptor_->finish(buffer_, written);
    if (status != CipherStatus::Success) {
        setCipherError(error, status);
        return std::nullopt;
    }
    return Bytes(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(written));
}
