/*
 * Takes a message apart on two threads: the feeding thread buffers input, reads the header and
 * derives the keys, and the work queue authenticates and decrypts. addData collects bytes until
 * consumeHeaderFromData can create the engine, then queues all but a possible HMAC for
 * decryptData. finish sends the held-back bytes to finishOnQueue, which compares the HMAC before
 * it releases any plaintext the message's HMAC covers. Both halves end through
 * cleanupAndNotifyWithError on the work queue, so the handler hears of a refused header the same
 * way as of a failed decryption.
 */
#include "foundation/DataDecryptor.h"

#include <openssl/crypto.h>

#include "foundation/DataCipherEngine.h"
#include "foundation/NSData+Base64.h"

namespace {

void wipe(Bytes& bytes) {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    bytes.clear();
}

void wipe(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

NSError unknownHeader() {
    return NSError::withDescription(DataCipherErrorDomain, DataCipherErrorUnknownHeader, "Unknown header");
}

NSError HMACMismatch() {
    return NSError::withDescription(DataCipherErrorDomain, DataCipherErrorHMACMismatch, "HMAC Mismatch");
}

}  // namespace

DataDecryptor::DataDecryptor(Handler handler, bool passwordForm)
    : DataCipher(std::move(handler), "DataDecryptor"), passwordForm_(passwordForm) {}

// shared_from_this needs an existing shared owner, which the create functions provide. Each queued
// block captures the result, so the decryptor lives until its last block has run.
std::shared_ptr<DataDecryptor> DataDecryptor::self() {
    return std::static_pointer_cast<DataDecryptor>(shared_from_this());
}

std::shared_ptr<DataDecryptor> DataDecryptor::create(const std::string& password, Handler handler) {
    auto decryptor = std::shared_ptr<DataDecryptor>(new DataDecryptor(std::move(handler), true));
    // Kept until the header arrives, because the salts needed for the keys are in it.
    decryptor->password_ = password;
    return decryptor;
}

std::shared_ptr<DataDecryptor> DataDecryptor::create(const Bytes& encryptionKey, const Bytes& HMACKey,
                                                     Handler handler) {
    auto decryptor = std::shared_ptr<DataDecryptor>(new DataDecryptor(std::move(handler), false));
    decryptor->encryptionKey_ = encryptionKey;
    decryptor->HMACKey_ = HMACKey;
    return decryptor;
}

bool DataDecryptor::getSettings(DataCipherSettings& settings, ByteView preamble) {
    if (preamble.size() < 2 || preamble[0] != DataCipherFormatVersion) return false;
    settings = DataCipherSettings::AES256();
    options_ = preamble[1];
    return true;
}

// With an HMAC the last 32 bytes are held back each time. If 40 bytes follow the header, 8 are
// queued and 32 stay; 10 more make 42, so 10 are queued and 32 stay again. Without an HMAC the
// length is 0 and everything goes out.
void DataDecryptor::addData(const Bytes& data) {
    if (isFinished() || refused_) return;
    inData_.insert(inData_.end(), data.begin(), data.end());
    if (!engine_ && !consumeHeaderFromData(inData_)) return;
    // The last HMACLength bytes received may be the HMAC: they wait for finish.
    if (inData_.size() > HMACLength_) {
        Bytes ciphertext = ConsumeToIndex(inData_, inData_.size() - HMACLength_);
        queue()->async([self = self(), ciphertext = std::move(ciphertext)] { self->decryptData(ciphertext); });
    }
}

// Removes nothing until the whole header is there: 2 + 8 + 8 + 16 = 34 bytes in the password form,
// 2 + 16 = 18 in the key form. Until then it returns false with the data intact, and the next
// addData starts again from the first byte.
bool DataDecryptor::consumeHeaderFromData(Bytes& data) {
    if (data.size() < 2) return false;
    DataCipherSettings settings;
    if (!getSettings(settings, ByteView(data).first(2))) {
        failOnQueue(unknownHeader());
        return false;
    }
    const bool passwordForm = options_ & DataCipherOptionPassword;
    const std::size_t saltsSize =
        passwordForm ? settings.keySettings.saltSize + settings.HMACKeySettings.saltSize : 0;
    if (data.size() < 2 + saltsSize + settings.IVSize) return false;
    // A message of the other form cannot be read with what this decryptor was given.
    if (passwordForm != passwordForm_) {
        failOnQueue(unknownHeader());
        return false;
    }

    ConsumeToIndex(data, 2);
    if (passwordForm) {
        const Bytes encryptionSalt = ConsumeToIndex(data, settings.keySettings.saltSize);
        const Bytes HMACSalt = ConsumeToIndex(data, settings.HMACKeySettings.saltSize);
        // Two derivations of 10,000 rounds each run here, on the feeding thread, so the addData
        // call that completes the header takes much longer than the others.
        encryptionKey_ = keyForPassword(password_, encryptionSalt, settings.keySettings);
        HMACKey_ = keyForPassword(password_, HMACSalt, settings.HMACKeySettings);
        wipe(password_);
    }
    const Bytes IV = ConsumeToIndex(data, settings.IVSize);
    NSError error;
    engine_ = DataCipherEngine::create(CipherOperation::Decrypt, settings, encryptionKey_, IV, &error);
    // Wiped before engine_ is checked, so the key also goes when the engine could not be created.
    wipe(encryptionKey_);
    // Empty only in the key form. HMAC_ then stays null and HMACLength_ 0, which the other methods
    // take as a message without an HMAC.
    if (!HMACKey_.empty()) {
        HMAC_ = std::make_unique<HMACContext>(HMACKey_);
        HMACLength_ = settings.HMACLength;
        wipe(HMACKey_);
    }
    if (!engine_) {
        failOnQueue(error);
        return false;
    }
    return true;
}

// isFinished() stays false until the queued block has run; refused_ covers that gap, so further
// chunks and finish are ignored from this moment.
void DataDecryptor::failOnQueue(NSError error) {
    // Ended from the work queue like every other end, so the handler is never called on the
    // feeding thread (which may be the response queue itself).
    refused_ = true;
    wipe(inData_);
    queue()->async([self = self(), error = std::move(error)] { self->cleanupAndNotifyWithError(error); });
}

void DataDecryptor::finish() {
    if (isFinished() || refused_) return;
    // What remains is the HMAC of a whole message, or an incomplete header if the input stopped
    // early.
    Bytes trailer = std::move(inData_);
    inData_.clear();
    queue()->async([self = self(), trailer = std::move(trailer)] { self->finishOnQueue(trailer); });
}

void DataDecryptor::decryptData(const Bytes& ciphertext) {
    if (isFinished()) return;
    // Chunks must reach the HMAC in message order, which the serial queue ensures.
    if (HMAC_) HMAC_->update(ciphertext);
    NSError error;
    std::optional<Bytes> plaintext = engine_->addData(ciphertext, &error);
    if (!plaintext) {
        // Emptied before the final call, so the handler gets the error without any plaintext.
        discardOutput();
        return cleanupAndNotifyWithError(error);
    }
    outData_.insert(outData_.end(), plaintext->begin(), plaintext->end());
    wipe(*plaintext);
    // Unauthenticated plaintext stays here until the HMAC has been checked.
    if (!HMAC_) notifyHandler();
}

void DataDecryptor::finishOnQueue(const Bytes& trailer) {
    if (isFinished()) return;
    // Finished inside the header: the message is cut short.
    if (!engine_) return cleanupAndNotifyWithError(unknownHeader());
    if (HMAC_) {
        const auto computed = HMAC_->finish();
        // The size is compared first, so a trailer of, say, 20 bytes fails without CRYPTO_memcmp
        // reading past its end.
        const bool matches =
            trailer.size() == computed.size() && CRYPTO_memcmp(trailer.data(), computed.data(), computed.size()) == 0;
        if (!matches) {
            discardOutput();
            return cleanupAndNotifyWithError(HMACMismatch());
        }
    }
    NSError error;
    std::optional<Bytes> last = engine_->finishWithError(&error);
    if (!last) {
        discardOutput();
        // The HMAC matched, so the ciphertext is as written and its padding was sound: only a
        // changed encryption salt or IV, which lie outside the HMAC, gets here. Tampering is
        // reported as one error whichever part was touched.
        return cleanupAndNotifyWithError(HMAC_ ? HMACMismatch() : error);
    }
    outData_.insert(outData_.end(), last->begin(), last->end());
    wipe(*last);
    // For a message with an HMAC this is the first and only time the handler receives plaintext,
    // all of it in one call.
    cleanupAndNotifyWithError(std::nullopt);
}

// The empty lambda satisfies the constructor's check; synchronousResultForDataCipher replaces it
// before any data is fed.
std::optional<Bytes> DataDecryptor::decryptData(const Bytes& data, const std::string& password, NSError* error) {
    return synchronousResultForDataCipher(create(password, [](DataCipher&, const Bytes&) {}), data, error);
}

std::optional<Bytes> DataDecryptor::decryptData(const Bytes& data, const Bytes& encryptionKey, const Bytes& HMACKey,
                                                NSError* error) {
    return synchronousResultForDataCipher(create(encryptionKey, HMACKey, [](DataCipher&, const Bytes&) {}), data,
                                          error);
}

std::optional<Bytes> DataDecryptor::decryptString(const std::string& text, const std::string& password,
                                                  NSError* error) {
    // Text that is not Base64 is treated as an empty message. No engine is ever created for it, so
    // finishOnQueue reports "Unknown header".
    return decryptData(dataWithBase64EncodedString(text).value_or(Bytes()), password, error);
}
