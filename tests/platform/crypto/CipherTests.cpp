/*
 * Checks AES encryption and decryption through the one-shot call and through a streaming cipher
 * object. run does a one-shot call, checks its status and hands back the output; stream creates a
 * cipher, updates it piece by piece and finishes it. The tests compare the two ways with each
 * other and with known vectors, then pin down padding, key length, status codes and what is left
 * in the output after a failure. A streaming cipher has to be finished to give up its last block,
 * and takes nothing more afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/crypto/Cipher.h"
#include "tests/platform/crypto/Hex.h"

namespace {

Bytes run(CipherOperation operation, CipherOptions options, const Bytes& key, std::size_t keySize, const Bytes& iv,
          const Bytes& input, CipherStatus expected = CipherStatus::Success) {
    // The output is returned even when the status is not the expected one, so a caller that
    // expects a failure can check that nothing was produced.
    Bytes output;
    EXPECT_EQ(Cipher::crypt(operation, CipherAlgorithm::AES, options, key, keySize, iv, input, output), expected);
    return output;
}

// Feeds `input` in chunks of `chunk` bytes (0: all at once) through a streaming cipher.
CipherStatus stream(CipherOperation operation, CipherOptions options, const Bytes& key, const Bytes& iv,
                    const Bytes& input, std::size_t chunk, Bytes& output) {
    CipherStatus status;
    // No cipher is returned when the arguments are refused; the reason is then in the status.
    auto cipher = Cipher::create(operation, CipherAlgorithm::AES, options, key, key.size(), iv, status);
    if (!cipher) return status;
    // One more than the input size makes a single pass take everything and keeps the step above
    // zero, without which the loop could not advance.
    if (chunk == 0) chunk = input.size() + 1;
    for (std::size_t offset = 0; offset < input.size(); offset += chunk) {
        const std::size_t length = std::min(chunk, input.size() - offset);
        // The same output goes to each update and to finish, and each call adds its bytes to the
        // end.
        status = cipher->update(ByteView(input).subspan(offset, length), output);
        if (status != CipherStatus::Success) return status;
    }
    return cipher->finish(output);
}

TEST(Cipher, PublishedVectorsEncryptAndDecrypt) {
    struct Case {
        const char* name;
        // With neither flag set the cipher runs in CBC mode without padding, so these inputs are
        // whole blocks and the ciphertext is as long as the plaintext.
        CipherOptions options;
        const char* key;
        const char* iv;
        const char* plaintext;
        const char* ciphertext;
    };
    const Case cases[] = {
        {"AES-128 ECB", CipherOptionECBMode, "000102030405060708090a0b0c0d0e0f", "",
         "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"AES-256 ECB", CipherOptionECBMode, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
        {"AES-128 CBC", 0, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
         "6bc1bee22e409f96e93d7e117393172a", "7649abac8119b246cee98e9b12e9197d"},
        {"AES-256 CBC two blocks", 0, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "000102030405060708090a0b0c0d0e0f", "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes key = fromHex(c.key);
        EXPECT_EQ(toHex(run(CipherOperation::Encrypt, c.options, key, key.size(), fromHex(c.iv), fromHex(c.plaintext))),
                  c.ciphertext);
        EXPECT_EQ(toHex(run(CipherOperation::Decrypt, c.options, key, key.size(), fromHex(c.iv), fromHex(c.ciphertext))),
                  c.plaintext);
    }
}

TEST(Cipher, PaddingAddsOneToSixteenBytesAndDecryptsBack) {
    const Bytes key(32, 7), iv(16, 9);
    // The lengths lie on both sides of the block boundaries, where the amount of padding jumps.
    for (std::size_t length : {0, 1, 15, 16, 17, 31, 32, 100}) {
        SCOPED_TRACE(length);
        Bytes plaintext(length);
        for (std::size_t i = 0; i < length; ++i) plaintext[i] = std::uint8_t(i * 31 + 5);
        const Bytes ciphertext = run(CipherOperation::Encrypt, CipherOptionPKCS7Padding, key, 32, iv, plaintext);
        // Padding is added even to whole blocks: 15 bytes become 16, 16 become 32, and an empty
        // input becomes one block of 16.
        EXPECT_EQ(ciphertext.size(), 16 * (length / 16 + 1));
        EXPECT_EQ(run(CipherOperation::Decrypt, CipherOptionPKCS7Padding, key, 32, iv, ciphertext), plaintext);
    }
}

TEST(Cipher, StreamingInAnyChunkSizeMatchesOneShot) {
    const Bytes key(32, 1), iv(16, 2);
    // 203 bytes are twelve blocks and 11 bytes over, so the last block is completed by padding.
    Bytes plaintext(203);
    for (std::size_t i = 0; i < plaintext.size(); ++i) plaintext[i] = std::uint8_t(i);
    const Bytes whole = run(CipherOperation::Encrypt, CipherOptionPKCS7Padding, key, 32, iv, plaintext);
    // Sizes below, at and above 16 make the cipher hold part of a block between calls, pass blocks
    // straight on, or do both in one update.
    for (std::size_t chunk : {1, 3, 15, 16, 17, 64}) {
        SCOPED_TRACE(chunk);
        Bytes encrypted, decrypted;
        ASSERT_EQ(stream(CipherOperation::Encrypt, CipherOptionPKCS7Padding, key, iv, plaintext, chunk, encrypted),
                  CipherStatus::Success);
        EXPECT_EQ(encrypted, whole);
        // When decrypting with padding, the last block can be stripped only once it is known to be
        // the last, so its plaintext has to wait for finish.
        ASSERT_EQ(stream(CipherOperation::Decrypt, CipherOptionPKCS7Padding, key, iv, whole, chunk, decrypted),
                  CipherStatus::Success);
        EXPECT_EQ(decrypted, plaintext);
    }
}

TEST(Cipher, FailuresReportThePlatformStatus) {
    const Bytes key(16, 3), iv;
    // A block that decrypts to a last byte of 0x00 can never be valid padding.
    Bytes zeroBlock(16, 0);
    // Encrypted without padding, the block decrypts to exactly these zeros. Valid padding ends in
    // a byte from 1 to 16, so decrypting it with padding gives a DecodeError.
    const Bytes badPadding = run(CipherOperation::Encrypt, 0, key, 16, iv, zeroBlock);
    struct Case {
        const char* name;
        CipherOperation operation;
        CipherOptions options;
        std::size_t keySize;
        Bytes input;
        CipherStatus status;
    };
    // Two rows are less plain than the rest. Empty input is a whole number of blocks, so it is not
    // misaligned, but padded data has at least one block and it fails to decode. A key size of 20
    // is refused because AES takes 16, 24 or 32 bytes.
    const Case cases[] = {
        {"encrypt without padding, 17 bytes", CipherOperation::Encrypt, 0, 16, Bytes(17, 1), CipherStatus::AlignmentError},
        {"encrypt without padding, 5 bytes", CipherOperation::Encrypt, CipherOptionECBMode, 16, Bytes(5, 1),
         CipherStatus::AlignmentError},
        {"decrypt with padding, 20 bytes", CipherOperation::Decrypt, CipherOptionPKCS7Padding, 16, Bytes(20, 1),
         CipherStatus::AlignmentError},
        {"decrypt without padding, 15 bytes", CipherOperation::Decrypt, 0, 16, Bytes(15, 1), CipherStatus::AlignmentError},
        {"bad padding", CipherOperation::Decrypt, CipherOptionPKCS7Padding, 16, badPadding, CipherStatus::DecodeError},
        {"decrypt nothing with padding", CipherOperation::Decrypt, CipherOptionPKCS7Padding, 16, Bytes(),
         CipherStatus::DecodeError},
        {"key size 20", CipherOperation::Encrypt, 0, 20, Bytes(16, 1), CipherStatus::ParamError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // run has already checked the status; the empty output shows that a failed one-shot call
        // keeps nothing, not even the full block that 17 bytes contain.
        EXPECT_TRUE(run(c.operation, c.options, key, c.keySize, iv, c.input, c.status).empty());
    }
}

TEST(Cipher, MisalignedInputWithoutPaddingFailsAtFinishNotBefore) {
    CipherStatus status;
    auto cipher = Cipher::create(CipherOperation::Encrypt, CipherAlgorithm::AES, 0, Bytes(16, 1), 16, {}, status);
    ASSERT_TRUE(cipher);
    Bytes output;
    EXPECT_EQ(cipher->update(Bytes(21, 4), output), CipherStatus::Success);
    // Of 21 bytes, 16 make a block that is written at once and 5 are held back, since more input
    // could still complete them.
    EXPECT_EQ(output.size(), 16u);
    EXPECT_EQ(cipher->finish(output), CipherStatus::AlignmentError);
    // The failed finish adds nothing and leaves the block already written in place, unlike the
    // one-shot call.
    EXPECT_EQ(output.size(), 16u);
}

TEST(Cipher, ShortOutputBufferIsRefusedWithoutWriting) {
    CipherStatus status;
    auto cipher = Cipher::create(CipherOperation::Encrypt, CipherAlgorithm::AES, CipherOptionPKCS7Padding,
                                 Bytes(32, 1), 32, Bytes(16, 0), status);
    ASSERT_TRUE(cipher);
    // 40 bytes complete two blocks, so the update needs 32 bytes of room and has one too few. The
    // 0xEE fill would show a partial write.
    std::vector<std::uint8_t> small(31, 0xEE);
    // Starts at a value no call would report here, so the 0 below must have been set by the
    // refused call.
    std::size_t written = 99;
    EXPECT_EQ(cipher->update(Bytes(40, 5), small, written), CipherStatus::BufferTooSmall);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(small, std::vector<std::uint8_t>(31, 0xEE));
    // The refused call consumed nothing: the cipher goes on as if it had not happened.
    Bytes output;
    ASSERT_EQ(cipher->update(Bytes(40, 5), output), CipherStatus::Success);
    ASSERT_EQ(cipher->finish(output), CipherStatus::Success);
    EXPECT_EQ(output, run(CipherOperation::Encrypt, CipherOptionPKCS7Padding, Bytes(32, 1), 32, Bytes(16, 0), Bytes(40, 5)));

    // With padding, 40 bytes become 48, so 47 is again one byte short.
    std::vector<std::uint8_t> oneShot(47);
    EXPECT_EQ(Cipher::crypt(CipherOperation::Encrypt, CipherAlgorithm::AES, CipherOptionPKCS7Padding, Bytes(32, 1), 32,
                            {}, Bytes(40, 5), oneShot, written),
              CipherStatus::BufferTooSmall);
}

TEST(Cipher, KeyIsExactlyKeySizeBytesZeroFilledWhenShort) {
    // The text is exactly one block long, as encryption without padding requires.
    const Bytes plaintext = bytesOf("sixteen byte msg");
    const Bytes shortKey = bytesOf("abc");
    Bytes padded = shortKey;
    padded.resize(32, 0);
    EXPECT_EQ(run(CipherOperation::Encrypt, 0, shortKey, 32, {}, plaintext),
              run(CipherOperation::Encrypt, 0, padded, 32, {}, plaintext));
    // A longer key contributes only its first keySize bytes.
    Bytes longKey = padded;
    // Bytes 32 to 47 are 0xAB; equal ciphertexts show that they are ignored when the key size is
    // 32.
    longKey.resize(48, 0xAB);
    EXPECT_EQ(run(CipherOperation::Encrypt, 0, longKey, 32, {}, plaintext),
              run(CipherOperation::Encrypt, 0, padded, 32, {}, plaintext));
    // And an empty IV is the zero IV.
    EXPECT_EQ(run(CipherOperation::Encrypt, 0, padded, 32, {}, plaintext),
              run(CipherOperation::Encrypt, 0, padded, 32, Bytes(16, 0), plaintext));
    // The key size also selects the cipher: the same key bytes give different results as AES-128
    // and AES-256.
    EXPECT_NE(run(CipherOperation::Encrypt, 0, padded, 16, {}, plaintext),
              run(CipherOperation::Encrypt, 0, padded, 32, {}, plaintext));
}

TEST(Cipher, FinishedCipherTakesNoMoreInput) {
    CipherStatus status;
    auto cipher = Cipher::create(CipherOperation::Encrypt, CipherAlgorithm::AES, CipherOptionPKCS7Padding,
                                 Bytes(16, 1), 16, {}, status);
    ASSERT_TRUE(cipher);
    Bytes output;
    // With no input at all, finish still writes one block, made up entirely of padding.
    ASSERT_EQ(cipher->finish(output), CipherStatus::Success);
    EXPECT_EQ(cipher->update(Bytes(16, 1), output), CipherStatus::ParamError);
    EXPECT_EQ(cipher->finish(output), CipherStatus::ParamError);
    // Still the single block from the first finish: the two refused calls have added nothing.
    EXPECT_EQ(output.size(), 16u);
}

}  // namespace
