#pragma once

// Common base of the streaming encryptor and decryptor of the encrypted data format:
//
//   version 1 | options | [encryption salt 8 | HMAC salt 8] | IV 16 | ciphertext | [HMAC 32]
//
// Options bit 0 says the keys were derived from a password (and the salts are present). The
// ciphertext is AES-CBC with PKCS#7 padding; the HMAC is HMAC-SHA256 of the ciphertext alone.
//
// Work runs on the cryptor's own serial queue, in call order; output goes to the handler,
// which runs on the response queue, called synchronously from the work queue. The handler
// copies what it needs: the data it is given is emptied right after the call. The last call
// comes once the work has ended (isFinished), with error() telling how.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/crypto/Cipher.h"
#include "platform/crypto/HMACContext.h"
#include "platform/crypto/KeyDerivation.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Object.h"

inline constexpr const char* DataCipherErrorDomain = "com.stelvane.CipherManager";
inline constexpr std::int64_t DataCipherErrorHMACMismatch = 1;
inline constexpr std::int64_t DataCipherErrorUnknownHeader = 2;

// The header's first two bytes: the format version, and the options with the password bit.
inline constexpr std::uint8_t DataCipherFormatVersion = 1;
inline constexpr std::uint8_t DataCipherOptionPassword = 1;

struct DataCipherKeyDerivationSettings {
    std::uint64_t keySize = 0;
    std::uint64_t saltSize = 0;
    KeyDerivationAlgorithm keyDerivationAlgorithm = KeyDerivationAlgorithm::PBKDF2;
    PseudoRandomAlgorithm PRF = PseudoRandomAlgorithm::HMACSHA1;
    std::uint32_t rounds = 0;
};

struct DataCipherSettings {
    CipherAlgorithm algorithm = CipherAlgorithm::AES;
    std::uint64_t blockSize = 0;
    std::uint64_t IVSize = 0;
    CipherOptions options = 0;
    ::HMACAlgorithm HMACAlgorithm = ::HMACAlgorithm::SHA256;
    std::uint64_t HMACLength = 0;
    DataCipherKeyDerivationSettings keySettings;
    DataCipherKeyDerivationSettings HMACKeySettings;

    // AES-256-CBC with PKCS#7 padding, HMAC-SHA256, both keys by PBKDF2-HMAC-SHA1 with
    // 10,000 rounds, 8-byte salts and 32-byte keys: the only settings of version 1.
    static const DataCipherSettings& AES256();
};

// A copy of the first `index` bytes, which are removed from `data`.
Bytes ConsumeToIndex(Bytes& data, std::size_t index);

class DataCipherEngine;

class DataCipher : public Object {
public:
    using Handler = std::function<void(DataCipher& cryptor, const Bytes& data)>;

    ~DataCipher() override;

    // Feeds the next chunk; ignored once finished.
    virtual void addData(const Bytes& data) {}
    // Ends the input; ignored once finished. No addData follows.
    virtual void finish() {}

    DispatchQueuePtr responseQueue() const;
    void setResponseQueue(DispatchQueuePtr queue);
    const DispatchQueuePtr& queue() const { return queue_; }
    void setHandler(Handler handler);

    std::uint64_t HMACLength() const { return HMACLength_; }
    bool hasHMAC() const { return HMACLength_ != 0; }
    bool isFinished() const { return finished_.load(std::memory_order_acquire); }
    // The error that ended the work; readable once finished.
    std::optional<NSError> error() const;
    std::uint8_t options() const { return options_; }

    // Ends the work (on the work queue): keeps the error, marks the cryptor finished and hands
    // the handler the remaining output one last time.
    void cleanupAndNotifyWithError(std::optional<NSError> error);

    // Feeds `data` and finishes, waiting for the cryptor on a private response queue: every
    // output byte, or nullopt and the error.
    static std::optional<Bytes> synchronousResultForDataCipher(const std::shared_ptr<DataCipher>& cryptor,
                                                               const Bytes& data, NSError* error = nullptr);
    // PBKDF2 of the password under the salt, keySize bytes. A failure is fatal.
    static Bytes keyForPassword(const std::string& password, const Bytes& salt,
                                const DataCipherKeyDerivationSettings& settings);
    // From the system's secure random source. A failure is fatal.
    static Bytes randomDataOfLength(std::size_t length);

protected:
    // `className` names the work queue. Raises when the handler is empty.
    DataCipher(Handler handler, const std::string& className);

    // On the work queue: hands outData to the handler, then empties it.
    void notifyHandler();
    // Wipes outData (plaintext that must not reach anyone).
    void discardOutput();

    Bytes outData_;
    std::shared_ptr<DataCipherEngine> engine_;
    std::unique_ptr<HMACContext> HMAC_;
    std::uint64_t HMACLength_ = 0;
    std::uint8_t options_ = 0;

private:
    Handler currentHandler() const;

    DispatchQueuePtr queue_;
    mutable std::mutex mutex_;  // guards responseQueue_, handler_ and error_: set and read on different queues
    DispatchQueuePtr responseQueue_;
    Handler handler_;
    std::optional<NSError> error_;
    std::atomic<bool> finished_{false};  // set on the cipher's queue, asked from the caller's
};

using DataCipherPtr = std::shared_ptr<DataCipher>;
