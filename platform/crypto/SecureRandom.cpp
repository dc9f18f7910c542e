/*
 * Fills buffers from OpenSSL's random generator, looping because RAND_bytes takes its length as an
 * int.
 */
#include "platform/crypto/SecureRandom.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include <openssl/rand.h>

#include "platform/foundation/NSException.h"

void SecureRandom::fill(std::span<std::uint8_t> bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const std::size_t length = std::min<std::size_t>(bytes.size() - offset, INT_MAX);
        // Cleared first so that an error left by some earlier call is not reported; when the
        // failure sets none, EIO stands in.
        errno = 0;
        if (RAND_bytes(bytes.data() + offset, int(length)) != 1) {
            const int number = errno ? errno : EIO;
            NSException::raise(NSInternalInconsistencyException,
                               "Unable to generate random bytes: " + std::to_string(number));
        }
        offset += length;
    }
}

Bytes SecureRandom::bytes(std::size_t count) {
    Bytes out(count);
    fill(out);
    return out;
}
