/*
 * Runs the streaming flow that the encryptor and the decryptor share: a serial work queue fills an
 * output buffer, and a handler receives it on a response queue. A subclass appends to outData_ on
 * the work queue and calls notifyHandler to pass it on; cleanupAndNotifyWithError ends the work
 * with the last handler call. synchronousResultForDataCipher makes a blocking call of this by
 * collecting the chunks until that last call. The mutex is held only while a member is copied or
 * replaced, not while a handler runs.
 */
#include "foundation/DataCipher.h"

#include <openssl/crypto.h>

#include "foundation/DataCipherEngine.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/UTF16.h"

namespace {

constexpr const char* labelPrefix = "com.stelvane.";

// The creating thread's queue where it can be known (the main queue, when the caller runs on
// it); elsewhere a private serial queue, which never deadlocks a caller that waits.
DispatchQueuePtr defaultResponseQueue(const std::string& className) {
    if (DispatchQueue::currentLabel() == DispatchQueue::main()->label()) return DispatchQueue::main();
    return DispatchQueue::serial(labelPrefix + className + ".response");
}

}  // namespace

const DataCipherSettings& DataCipherSettings::AES256() {
    // Built by the first call and shared from then on; the language runs this initialisation once
    // even when several threads arrive together.
    static const DataCipherSettings settings = [] {
        DataCipherSettings s;
        s.algorithm = CipherAlgorithm::AES;
        s.blockSize = AESBlockSize;
        s.IVSize = AESBlockSize;
        s.options = CipherOptionPKCS7Padding;
        s.HMACAlgorithm = HMACAlgorithm::SHA256;
        s.HMACLength = HMACContext::SHA256Length;
        s.keySettings = {AES256KeySize, 8, KeyDerivationAlgorithm::PBKDF2, PseudoRandomAlgorithm::HMACSHA1, 10000};
        // Both keys are derived the same way from the same password. They differ because each gets
        // a salt of its own.
        s.HMACKeySettings = s.keySettings;
        return s;
    }();
    return settings;
}

Bytes ConsumeToIndex(Bytes& data, std::size_t index) {
    // An index past the end takes what there is: of 10 bytes, index 4 returns 4 and leaves 6,
    // while index 20 returns all 10 and leaves none.
    index = std::min(index, data.size());
    Bytes consumed(data.begin(), data.begin() + std::ptrdiff_t(index));
    data.erase(data.begin(), data.begin() + std::ptrdiff_t(index));
    return consumed;
}

DataCipher::DataCipher(Handler handler, const std::string& className)
    : queue_(DispatchQueue::serial(labelPrefix + className)) {
    if (!handler) NSException::raise(NSInternalInconsistencyException, "Invalid parameter not satisfying: handler");
    handler_ = std::move(handler);
    responseQueue_ = defaultResponseQueue(className);
}

DataCipher::~DataCipher() {
    discardOutput();
}

DispatchQueuePtr DataCipher::responseQueue() const {
    std::lock_guard lock(mutex_);
    return responseQueue_;
}

void DataCipher::setResponseQueue(DispatchQueuePtr queue) {
    std::lock_guard lock(mutex_);
    responseQueue_ = std::move(queue);
}

void DataCipher::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

DataCipher::Handler DataCipher::currentHandler() const {
    std::lock_guard lock(mutex_);
    return handler_;
}

std::optional<NSError> DataCipher::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Works on a copy of the handler, so the mutex is free during the call and the handler may itself
// use error() or setHandler(). The sync holds the work queue until the handler returns, which is
// why outData_ can be passed by reference and wiped right after.
void DataCipher::notifyHandler() {
    if (Handler handler = currentHandler()) responseQueue()->sync([&] { handler(*this, outData_); });
    discardOutput();
}

void DataCipher::discardOutput() {
    // Clearing a vector leaves its old bytes in memory, so they are overwritten first.
    if (!outData_.empty()) OPENSSL_cleanse(outData_.data(), outData_.size());
    outData_.clear();
}

// The first end counts: a later call returns at once and changes neither the error nor the
// handler. Work still queued behind it finds isFinished() true and does nothing.
void DataCipher::cleanupAndNotifyWithError(std::optional<NSError> error) {
    if (isFinished()) return;
    Handler handler;
    DispatchQueuePtr queue;
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
        handler = std::move(handler_);
        // A moved-from std::function has no specified state, so it is emptied explicitly. No later
        // call can reach this handler, and what it captured is released when the local copy goes.
        handler_ = nullptr;
        queue = responseQueue_;
    }
    // Set after error_ is stored, so whoever sees the cryptor finished can read how it ended, and
    // before the handler runs, which recognises its last call by isFinished().
    finished_.store(true, std::memory_order_release);
    if (handler) queue->sync([&] { handler(*this, outData_); });
    discardOutput();
}

std::optional<Bytes> DataCipher::synchronousResultForDataCipher(const std::shared_ptr<DataCipher>& cryptor,
                                                                 const Bytes& data, NSError* error) {
    if (cryptor->isFinished()) {
        // Its last handler call has gone already: nothing would ever wake us.
        if (auto ended = cryptor->error()) {
            if (error) *error = *ended;
            return std::nullopt;
        }
        return Bytes();
    }
    DispatchSemaphore semaphore(0);
    auto result = std::make_shared<Bytes>();
    auto recorded = std::make_shared<std::optional<NSError>>();
    cryptor->setHandler([semaphore, result, recorded](DataCipher& c, const Bytes& chunk) mutable {
        result->insert(result->end(), chunk.begin(), chunk.end());
        if (c.isFinished()) {
            *recorded = c.error();
            // Signalled last: from here on the waiting thread reads both results without a lock,
            // so nothing may touch them after this line.
            semaphore.signal();
        }
    });
    // The calling thread is about to block in wait(). If the handler had to run on that thread's
    // own queue, the work queue would wait for the caller and the caller for the work queue.
    // Handler and queue are both set before addData, which can start work at once.
    cryptor->setResponseQueue(DispatchQueue::serial(std::string(labelPrefix) + "DataEncryptor.response"));
    cryptor->addData(data);
    cryptor->finish();
    semaphore.wait();
    if (*recorded) {
        // Chunks delivered before the failure are dropped, not returned as a partial result.
        if (!result->empty()) OPENSSL_cleanse(result->data(), result->size());
        if (error) *error = **recorded;
        return std::nullopt;
    }
    return std::move(*result);
}

Bytes DataCipher::keyForPassword(const std::string& password, const Bytes& salt,
                                 const DataCipherKeyDerivationSettings& settings) {
    // As many leading UTF-8 bytes as the password has UTF-16 units: the whole password for the
    // ASCII passwords in use, and what every message written so far was keyed with.
    const std::size_t length = std::min(utf16Length(password), password.size());
    Bytes key(settings.keySize);
    // Stays in place for any algorithm other than PBKDF2, so such settings raise below instead of
    // returning the zero-filled key.
    CipherStatus status = CipherStatus::ParamError;
    if (settings.keyDerivationAlgorithm == KeyDerivationAlgorithm::PBKDF2)
        status = KeyDerivation::PBKDF2(ByteView(reinterpret_cast<const std::uint8_t*>(password.data()), length), salt,
                                       settings.PRF, settings.rounds, key);
    if (status != CipherStatus::Success)
        NSException::raise(NSInternalInconsistencyException,
                           "Unable to create AES key for password: " + std::to_string(statusCode(status)));
    return key;
}

Bytes DataCipher::randomDataOfLength(std::size_t length) {
    return SecureRandom::bytes(length);
}
