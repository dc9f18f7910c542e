#pragma once

// One platform cipher object, created from the settings of the encrypted data format.
// Failures come back as errors of the cryptor's domain whose code is the cipher's status.

#include <memory>
#include <optional>

#include "foundation/DataCipher.h"

class DataCipherEngine {
public:
    // nullptr and the status error when the cipher cannot be created (an algorithm other
    // than AES, or a key that is not 16, 24 or 32 bytes).
    static std::shared_ptr<DataCipherEngine> create(CipherOperation operation, const DataCipherSettings& settings,
                                                    const Bytes& key, const Bytes& IV, NSError* error = nullptr);
    ~DataCipherEngine();

    // The bytes the cipher gives for `data`; nullopt and the status error on failure.
    std::optional<Bytes> addData(const Bytes& data, NSError* error = nullptr);
    // The last bytes (checking the padding when decrypting).
    std::optional<Bytes> finishWithError(NSError* error = nullptr);

private:
    explicit DataCipherEngine(std::unique_ptr<Cipher> cryptor);

    std::unique_ptr<Cipher> cryptor_;
    // Output buffer, kept between calls; wiped when the engine goes as it may hold plaintext.
    Bytes buffer_;
};
