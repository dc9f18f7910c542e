/*
 * Checks digests, keyed hashes, PBKDF2 and random bytes, the first three mostly against published
 * values. Inputs go in through bytesOf and results come out through toHex, so expected strings
 * must be lowercase hex without separators. The tests share no state. Random output has no fixed
 * value, so its size and distinctness are checked instead.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/crypto/Digest.h"
#include "platform/crypto/HMACContext.h"
#include "platform/crypto/KeyDerivation.h"
#include "platform/crypto/SecureRandom.h"
#include "tests/platform/crypto/Hex.h"

namespace {

TEST(Digest, PublishedVectors) {
    EXPECT_EQ(toHex(Digest::MD5(Bytes())), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(toHex(Digest::MD5(bytesOf("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(toHex(Digest::SHA1(bytesOf("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(HMACContext, StreamedChunksGiveThePublishedValue) {
    const std::string data = "what do ya want for nothing?";
    const char* expected = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
    EXPECT_EQ(toHex(HMACContext::SHA256(bytesOf("Jefe"), bytesOf(data))), expected);
    // One byte per update, then an empty chunk, must give the same value as the one-call form:
    // chunk boundaries may not affect the result.
    HMACContext context(bytesOf("Jefe"));
    for (char c : data) context.update(bytesOf(std::string(1, c)));
    context.update(Bytes());
    EXPECT_EQ(toHex(context.finish()), expected);
    // The empty key is a key like any other.
    EXPECT_EQ(toHex(HMACContext::SHA256(Bytes(), Bytes())),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(KeyDerivation, PBKDF2PublishedVectorsAndBadParameters) {
    struct Case {
        const char* password;
        const char* salt;
        std::uint32_t rounds;
        std::size_t length;
        const char* key;
    };
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The buffer's size is the requested key length. A length of 25 exceeds one 20-byte SHA-1
        // output, so that case also covers joining two blocks.
        Bytes key(c.length);
        ASSERT_EQ(KeyDerivation::PBKDF2(bytesOf(c.password), bytesOf(c.salt), PseudoRandomAlgorithm::HMACSHA1, c.rounds,
                                        key),
                  CipherStatus::Success);
        EXPECT_EQ(toHex(key), c.key);
    }
    Bytes key(32);
    // Bad parameters come back as a status, not as an exception; zero rounds is one of them.
    EXPECT_EQ(KeyDerivation::PBKDF2(bytesOf("p"), bytesOf("s"), PseudoRandomAlgorithm::HMACSHA1, 0, key),
              CipherStatus::ParamError);
    EXPECT_EQ(KeyDerivation::PBKDF2(bytesOf("p"), bytesOf("s"), PseudoRandomAlgorithm(99), 1, key),
              CipherStatus::ParamError);
    // Empty password and salt are legal inputs.
    EXPECT_EQ(KeyDerivation::PBKDF2(Bytes(), Bytes(), PseudoRandomAlgorithm::HMACSHA1, 1, key), CipherStatus::Success);
}

TEST(SecureRandom, GivesTheRequestedNumberOfDistinctBytes) {
    EXPECT_TRUE(SecureRandom::bytes(0).empty());
    std::set<Bytes> seen;
    for (int i = 0; i < 8; ++i) {
        Bytes bytes = SecureRandom::bytes(16);
        EXPECT_EQ(bytes.size(), 16u);
        seen.insert(bytes);
    }
    // The set drops duplicates, so 8 entries mean that no two draws were equal.
    EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
