#pragma once

// Reads the encrypted data format, chunk by chunk.
//
// The HMAC is checked before anything else is believed: plaintext of a message with an HMAC
// is held until the whole message has arrived and its HMAC matched (compared in constant
// time), and the padding is looked at only after that. A change to the HMAC salt, the
// ciphertext or the HMAC therefore ends with one error, "HMAC Mismatch", and no plaintext; so
// does a padding failure after a good HMAC (a changed encryption salt or IV).
//
// The format leaves the encryption salt and the IV outside the HMAC: a changed IV changes the
// first plaintext block unnoticed, and a changed encryption salt gives noise that passes the
// padding check about once in 256 tries. Stored passwords and the bridge use this format, so
// it stays as it is.
//
// Without an HMAC (key form without an HMAC key) there is nothing to wait for: plaintext goes
// out as it is decrypted, and failures carry the cipher's status.

#include "foundation/DataCipher.h"

class DataDecryptor : public DataCipher {
public:
    // Reads the password form only. Raises when the handler is empty.
    static std::shared_ptr<DataDecryptor> create(const std::string& password, Handler handler);
    // Reads the key form only; no HMAC is expected when `HMACKey` is empty.
    static std::shared_ptr<DataDecryptor> create(const Bytes& encryptionKey, const Bytes& HMACKey, Handler handler);

    // Whole messages, waiting for the result. decryptString reads Base64 text.
    static std::optional<Bytes> decryptString(const std::string& text, const std::string& password,
                                              NSError* error = nullptr);
    static std::optional<Bytes> decryptData(const Bytes& data, const std::string& password, NSError* error = nullptr);
    static std::optional<Bytes> decryptData(const Bytes& data, const Bytes& encryptionKey, const Bytes& HMACKey,
                                            NSError* error = nullptr);

    // Reads the header on the calling thread: one thread at a time feeds a decryptor.
    void addData(const Bytes& data) override;
    void finish() override;

    // The settings of a version (the first byte of `preamble`), setting options from the
    // second byte; false for an unknown version.
    bool getSettings(DataCipherSettings& settings, ByteView preamble);

private:
    DataDecryptor(Handler handler, bool passwordForm);
    std::shared_ptr<DataDecryptor> self();
    // True once the engine exists; false while the header is incomplete or after a failure.
    bool consumeHeaderFromData(Bytes& data);
    void failOnQueue(NSError error);
    void decryptData(const Bytes& ciphertext);
    void finishOnQueue(const Bytes& trailer);

    const bool passwordForm_;
    std::string password_;
    Bytes encryptionKey_;
    Bytes HMACKey_;
    // Received and not yet consumed: an incomplete header, or the last HMACLength bytes.
    Bytes inData_;
    // Set on the feeding thread once the header is refused; the queue ends the work.
    bool refused_ = false;
};
