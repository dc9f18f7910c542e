// One log-on's worth of password work (the stored password decrypted, then encrypted again
// under the session token: four PBKDF2 runs), next to the same four derivations called raw
// (the floor). And our AES-256-CBC throughput next to raw EVP calls over the same buffer.

#include <string>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "foundation/CryptoHelper.h"
#include "foundation/StringEncryption.h"
#include "platform/crypto/Cipher.h"

namespace {

const std::string sessionToken = "0f8b6c1e2a474d3b9c557e2d1a0b3f64";

void BM_LogOnPasswordWork(benchmark::State& state) {
    // Encrypted once before the loop, so this derivation stays out of the timing; value() throws
    // if it fails, before any iteration runs.
    const std::string stored = CryptoHelper::encrypt("a server password").value();
    for (auto _ : state) {
        std::optional<std::string> sent =
            StringEncryption::EncryptString(CryptoHelper::decrypt(stored).value_or(""), sessionToken);
        benchmark::DoNotOptimize(sent);
    }
}
BENCHMARK(BM_LogOnPasswordWork)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourRawPBKDF2Floor(benchmark::State& state) {
    const unsigned char salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char key[32];
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            // 15 is the password's length without its terminating null. SHA-1 gives 20 bytes a
            // block, so a 32-byte key takes two blocks, and each call runs 2 x 10,000 HMAC rounds.
            PKCS5_PBKDF2_HMAC("Qm7rTwk2PxLdv9Z", 15, salt, sizeof salt, 10000, EVP_sha1(), sizeof key, key);
            benchmark::DoNotOptimize(key);
        }
    }
}
BENCHMARK(BM_FourRawPBKDF2Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

const Bytes& buffer() {
    // 1 MiB, built on the first call. Both cipher benchmarks first call this while sizing their
    // output, so filling it is never timed.
    static const Bytes data(1 << 20, 0x5A);
    return data;
}

void BM_CipherAES256CBC(benchmark::State& state) {
    const Bytes key(32, 1), iv(16, 2);
    // PKCS#7 adds a whole block when the input is already a multiple of 16: 1,048,576 bytes in,
    // 1,048,592 out.
    Bytes output(buffer().size() + 16);
    for (auto _ : state) {
        std::size_t written = 0;
        Cipher::crypt(CipherOperation::Encrypt, CipherAlgorithm::AES, CipherOptionPKCS7Padding, key, 32, iv, buffer(),
                      output, written);
        benchmark::DoNotOptimize(output.data());
    }
    // Counts plaintext only, without the padding block, as the raw benchmark does, so the two
    // rates compare directly.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(buffer().size()));
}
BENCHMARK(BM_CipherAES256CBC);

void BM_RawEVPAES256CBCFloor(benchmark::State& state) {
    const Bytes key(32, 1), iv(16, 2);
    Bytes output(buffer().size() + 16);
    for (auto _ : state) {
        // A new context and key schedule in each iteration, so the floor includes the set-up of
        // one message.
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
        int first = 0, last = 0;
        EVP_EncryptUpdate(context, output.data(), &first, buffer().data(), int(buffer().size()));
        // The padding block goes after what the update wrote: first is 1,048,576 here and last
        // becomes 16.
        EVP_EncryptFinal_ex(context, output.data() + first, &last);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(buffer().size()));
}
BENCHMARK(BM_RawEVPAES256CBCFloor);

}  // namespace

BENCHMARK_MAIN();
