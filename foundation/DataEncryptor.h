#pragma once

// Writes the encrypted data format, chunk by chunk: the header with the first output, then
// ciphertext as it comes, then the last padded block and the HMAC at finish.

#include "foundation/DataCipher.h"

class DataEncryptor : public DataCipher {
public:
    // Keys derived from the password with fresh random salts (the password form). Raises when
    // the handler is empty; nullptr and the error when the settings are unusable.
    static std::shared_ptr<DataEncryptor> create(const DataCipherSettings& settings, const std::string& password,
                                                 Handler handler, NSError* error = nullptr);
    // The key form: no salts; no HMAC when `HMACKey` is empty.
    static std::shared_ptr<DataEncryptor> create(const DataCipherSettings& settings, const Bytes& encryptionKey,
                                                 const Bytes& HMACKey, Handler handler, NSError* error = nullptr);

    // Whole messages, waiting for the result. encryptString gives Base64 text on one line.
    static std::optional<std::string> encryptString(const Bytes& data, const DataCipherSettings& settings,
                                                    const std::string& password, NSError* error = nullptr);
    static std::optional<Bytes> encryptData(const Bytes& data, const DataCipherSettings& settings,
                                            const std::string& password, NSError* error = nullptr);
    static std::optional<Bytes> encryptData(const Bytes& data, const DataCipherSettings& settings,
                                            const Bytes& encryptionKey, const Bytes& HMACKey, NSError* error = nullptr);

    void addData(const Bytes& data) override;
    void finish() override;

    // Version, options, the salts in the password form, the IV.
    Bytes header() const;
    const Bytes& encryptionSalt() const { return encryptionSalt_; }
    const Bytes& HMACSalt() const { return HMACSalt_; }
    const Bytes& IV() const { return IV_; }

private:
    explicit DataEncryptor(Handler handler);
    bool initWithKeys(const DataCipherSettings& settings, const Bytes& encryptionKey, const Bytes& HMACKey,
                      NSError* error);
    std::shared_ptr<DataEncryptor> self();
    void writeHeaderOnce();
    void encryptOnQueue(const Bytes& data);
    void finishOnQueue();

    Bytes encryptionSalt_;
    Bytes HMACSalt_;
    Bytes IV_;
    bool haveWrittenHeader_ = false;
};
