/*
 * Produces a message in the order it is written: header, ciphertext, then the HMAC if there is a
 * key for it. The create functions do the key derivation, random values and engine setup on the
 * calling thread; addData and finish only queue work. On the queue, encryptOnQueue hands out the
 * ciphertext of each chunk as it comes, and finishOnQueue adds the final block and the HMAC. The
 * header is put in front of the first output, so options and salts must be set before anything is
 * fed.
 */
#include "foundation/DataEncryptor.h"

#include <openssl/crypto.h>

#include "foundation/DataCipherEngine.h"
#include "foundation/NSData+Base64.h"

namespace {

void cleanse(Bytes& key) {
    if (!key.empty()) OPENSSL_cleanse(key.data(), key.size());
}

void append(Bytes& to, const Bytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace

DataEncryptor::DataEncryptor(Handler handler) : DataCipher(std::move(handler), "DataEncryptor") {}

std::shared_ptr<DataEncryptor> DataEncryptor::self() {
    return std::static_pointer_cast<DataEncryptor>(shared_from_this());
}

std::shared_ptr<DataEncryptor> DataEncryptor::create(const DataCipherSettings& settings, const std::string& password,
                                                     Handler handler, NSError* error) {
    // Constructed first: an empty handler is refused before time goes into the keys.
    auto encryptor = std::shared_ptr<DataEncryptor>(new DataEncryptor(std::move(handler)));
    // Separate salts give two unrelated keys from one password. Both salts travel in the header,
    // since the reader cannot derive the keys without them.
    Bytes encryptionSalt = randomDataOfLength(settings.keySettings.saltSize);
    Bytes encryptionKey = keyForPassword(password, encryptionSalt, settings.keySettings);
    Bytes HMACSalt = randomDataOfLength(settings.HMACKeySettings.saltSize);
    Bytes HMACKey = keyForPassword(password, HMACSalt, settings.HMACKeySettings);
    const bool ready = encryptor->initWithKeys(settings, encryptionKey, HMACKey, error);
    // Both keys are wiped before the result is looked at, so a failed setup leaves no copy here
    // either.
    cleanse(encryptionKey);
    cleanse(HMACKey);
    if (!ready) return nullptr;
    // Makes header() write the salts and tells the reader to derive keys. The key form leaves the
    // bit at 0.
    encryptor->options_ |= DataCipherOptionPassword;
    encryptor->encryptionSalt_ = std::move(encryptionSalt);
    encryptor->HMACSalt_ = std::move(HMACSalt);
    return encryptor;
}

std::shared_ptr<DataEncryptor> DataEncryptor::create(const DataCipherSettings& settings, const Bytes& encryptionKey,
                                                     const Bytes& HMACKey, Handler handler, NSError* error) {
    auto encryptor = std::shared_ptr<DataEncryptor>(new DataEncryptor(std::move(handler)));
    if (!encryptor->initWithKeys(settings, encryptionKey, HMACKey, error)) return nullptr;
    return encryptor;
}

bool DataEncryptor::initWithKeys(const DataCipherSettings& settings, const Bytes& encryptionKey, const Bytes& HMACKey,
                                 NSError* error) {
    // An empty HMAC key means a message without an HMAC: HMAC_ stays null and nothing is appended
    // at the end.
    if (!HMACKey.empty()) {
        // HMAC-SHA256 is the only one on offer.
        if (settings.HMACAlgorithm != HMACAlgorithm::SHA256 || settings.HMACLength != HMACContext::SHA256Length) {
            if (error) *error = NSError(DataCipherErrorDomain, statusCode(CipherStatus::ParamError));
            return false;
        }
        HMAC_ = std::make_unique<HMACContext>(HMACKey);
        HMACLength_ = settings.HMACLength;
    }
    // A new IV for each message, so the same data under the same key still gives different
    // ciphertext.
    IV_ = randomDataOfLength(settings.IVSize);
    engine_ = DataCipherEngine::create(CipherOperation::Encrypt, settings, encryptionKey, IV_, error);
    // Nothing has been fed yet: ending here would only call the handler on the creator's
    // queue, which may be the very queue waiting for us. The caller has the error instead.
    return engine_ != nullptr;
}

// The order and sizes must match what DataDecryptor::consumeHeaderFromData takes off: version,
// options, encryption salt, HMAC salt, IV. Swapping the salts would give the reader two wrong
// keys.
Bytes DataEncryptor::header() const {
    Bytes header{DataCipherFormatVersion, options_};
    if (options_ & DataCipherOptionPassword) {
        append(header, encryptionSalt_);
        append(header, HMACSalt_);
    }
    append(header, IV_);
    return header;
}

void DataEncryptor::addData(const Bytes& data) {
    if (isFinished()) return;
    // The data is copied into the block, because the caller may change or free its own before the
    // queue gets to it.
    queue()->async([self = self(), data] { self->encryptOnQueue(data); });
}

void DataEncryptor::finish() {
    if (isFinished()) return;
    queue()->async([self = self()] { self->finishOnQueue(); });
}

// Called from both queue methods, so a message finished without any data still starts with its
// header. Output already waiting is put behind the header.
void DataEncryptor::writeHeaderOnce() {
    if (haveWrittenHeader_) return;
    Bytes pending = std::move(outData_);
    outData_ = header();
    append(outData_, pending);
    haveWrittenHeader_ = true;
}

void DataEncryptor::encryptOnQueue(const Bytes& data) {
    if (isFinished()) return;
    writeHeaderOnce();
    NSError error;
    std::optional<Bytes> encrypted = engine_->addData(data, &error);
    if (!encrypted) return cleanupAndNotifyWithError(error);
    // Takes the ciphertext only. The header is in outData_ but is not fed to the HMAC, and the
    // decryptor computes its own in the same way.
    if (HMAC_) HMAC_->update(*encrypted);
    append(outData_, *encrypted);
    // Unlike decrypted text, ciphertext need not wait for the HMAC. The first call carries the
    // header even if the chunk was too short to fill a block.
    notifyHandler();
}

// For 5 bytes in the password form, encryptOnQueue has sent the 34 header bytes and no ciphertext.
// Here 11 bytes of padding complete one 16-byte block and 32 bytes of HMAC follow, 82 in all. Data
// that ends on a block boundary gets a whole block of padding.
void DataEncryptor::finishOnQueue() {
    if (isFinished()) return;
    writeHeaderOnce();
    NSError error;
    std::optional<Bytes> last = engine_->finishWithError(&error);
    if (!last) return cleanupAndNotifyWithError(error);
    append(outData_, *last);
    if (HMAC_) {
        // The last block must go in before the HMAC is finished, or the reader, who hashes all the
        // ciphertext, would find a mismatch.
        HMAC_->update(*last);
        const auto mac = HMAC_->finish();
        outData_.insert(outData_.end(), mac.begin(), mac.end());
    }
    cleanupAndNotifyWithError(std::nullopt);
}

std::optional<Bytes> DataEncryptor::encryptData(const Bytes& data, const DataCipherSettings& settings,
                                                const std::string& password, NSError* error) {
    auto encryptor = create(settings, password, [](DataCipher&, const Bytes&) {}, error);
    // Setup failed before anything was queued; create has already filled in the error.
    if (!encryptor) return std::nullopt;
    return synchronousResultForDataCipher(encryptor, data, error);
}

std::optional<Bytes> DataEncryptor::encryptData(const Bytes& data, const DataCipherSettings& settings,
                                                const Bytes& encryptionKey, const Bytes& HMACKey, NSError* error) {
    auto encryptor = create(settings, encryptionKey, HMACKey, [](DataCipher&, const Bytes&) {}, error);
    if (!encryptor) return std::nullopt;
    return synchronousResultForDataCipher(encryptor, data, error);
}

std::optional<std::string> DataEncryptor::encryptString(const Bytes& data, const DataCipherSettings& settings,
                                                        const std::string& password, NSError* error) {
    std::optional<Bytes> encrypted = encryptData(data, settings, password, error);
    if (!encrypted) return std::nullopt;
    return base64EncodedString(*encrypted);
}
