// Hostile encrypted blobs through the decryptor. The first byte picks the way in:
//   0: Base64 text, password form (PBKDF2 only runs once a whole header has arrived)
//   1: the key form, fed whole, with an HMAC key
//   2: the key form without an HMAC key, fed in chunks whose size is the second byte
// A message that does not read must end with an error and no output; nothing may crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/CryptoHelper.h"
#include "foundation/DataDecryptor.h"
#include "platform/dispatch/DispatchSemaphore.h"

namespace {

const Bytes encryptionKey(32, 0x11);
const Bytes HMACKey(32, 0x22);

void streamKeyForm(const Bytes& input, std::size_t chunk) {
    DispatchSemaphore done(0);
    auto decryptor = DataDecryptor::create(encryptionKey, Bytes(), [done](DataCipher& cryptor, const Bytes&) mutable {
        if (cryptor.isFinished()) done.signal();
    });
    decryptor->setResponseQueue(DispatchQueue::serial("fuzz.cryptor"));
    for (std::size_t offset = 0; offset < input.size(); offset += chunk)
        decryptor->addData(Bytes(input.begin() + std::ptrdiff_t(offset),
                                 input.begin() + std::ptrdiff_t(std::min(input.size(), offset + chunk))));
    decryptor->finish();
    done.wait();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const Bytes input(data + 2, data + size);
    switch (data[0] % 3) {
    case 0: {
        const std::string text(input.begin(), input.end());
        std::optional<std::string> plaintext = CryptoHelper::decrypt(text, "fuzz");
        // Only a message written under "fuzz" could read; the fuzzer cannot forge one.
        if (plaintext && !text.empty()) std::abort();
        break;
    }
    case 1: {
        NSError error;
        if (DataDecryptor::decryptData(input, encryptionKey, HMACKey, &error)) std::abort();
        break;
    }
    case 2:
        streamKeyForm(input, std::size_t(data[1]) + 1);
        break;
    }
    return 0;
}
