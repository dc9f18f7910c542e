/*
 * Exercises DataEncryptor and DataDecryptor through their one-call functions and as streaming
 * objects fed in chunks. A streaming cryptor hands its output to a CryptorSink, which gathers the
 * data, records the error and signals the end that run() waits for. The tests cut, flip and
 * compare bytes at fixed offsets, so they depend on the message layout: version byte, form byte,
 * two salts in the password form only, IV, ciphertext, HMAC. Most messages come from the local
 * encrypt() helper, whose salts and IV are random, so whole messages are not compared with each
 * other.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "foundation/DataCipherEngine.h"
#include "foundation/DataDecryptor.h"
#include "foundation/DataEncryptor.h"
#include "foundation/NSData+Base64.h"
#include "platform/crypto/HMACContext.h"
#include "platform/dispatch/DispatchGroup.h"
#include "platform/foundation/NSException.h"
#include "tests/foundation/CryptorTesting.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/BytesTesting.h"

namespace {

// The encrypt() helper seals under this value, so a test that opens one of its messages has to
// pass the same one.
const std::string password = "correct horse";


// Returns the password form of the plaintext. ASSERT_TRUE works only in functions returning void,
// so a failure is recorded with EXPECT_TRUE and an empty buffer comes back.
Bytes encrypt(const Bytes& plaintext) {
    NSError error;
    std::optional<Bytes> message = DataEncryptor::encryptData(plaintext, DataCipherSettings::AES256(), password, &error);
    EXPECT_TRUE(message) << error.description();
    return message.value_or(Bytes());
}

TEST(DataEncryptor, PasswordFormLayoutAndSizes) {
    struct Case {
        std::size_t length;
        std::size_t size;
    };
    // The fixed part is 2 + 8 + 8 + 16 + 32 = 66 bytes. Padding always adds at least one byte, so
    // 15 bytes become one block (82 in all), 16 become two (98) and 32 become three (114).
    for (const Case c : {Case{0, 82}, Case{1, 82}, Case{15, 82}, Case{16, 98}, Case{31, 98}, Case{32, 114}}) {
        SCOPED_TRACE(c.length);
        const Bytes plaintext(c.length, 'x');
        const Bytes message = encrypt(plaintext);
        ASSERT_EQ(message.size(), c.size);
        EXPECT_EQ(message[0], 1);
        EXPECT_EQ(message[1], 1);
        EXPECT_EQ(DataDecryptor::decryptData(message, password), plaintext);
    }
}

TEST(DataEncryptor, SaltsAndIVAreFreshForEveryMessage) {
    const Bytes first = encrypt(bytesOf("same"));
    const Bytes second = encrypt(bytesOf("same"));
    // Bytes 2 to 9 are the encryption salt, 10 to 17 the HMAC salt and 18 to 33 the IV. The
    // plaintexts are equal, and each field is compared on its own so that one constant field can't
    // hide behind the others.
    EXPECT_NE(Bytes(first.begin() + 2, first.begin() + 10), Bytes(second.begin() + 2, second.begin() + 10));
    EXPECT_NE(Bytes(first.begin() + 10, first.begin() + 18), Bytes(second.begin() + 10, second.begin() + 18));
    EXPECT_NE(Bytes(first.begin() + 18, first.begin() + 34), Bytes(second.begin() + 18, second.begin() + 34));
}

TEST(DataDecryptor, TamperingEndsWithOneErrorAndNoPlaintext) {
    // Written once by the independent writer (encrypted_data_reader.py). Fixed, because a
    // changed encryption salt is caught only by the padding, which a random message passes
    // about once in 256; this one fails it.
    const Bytes message = dataWithBase64EncodedString(
        "AQGgjD1+R51SHnpID5YtQFV/LwoYDjBT2LKwcnq4q2ezZASzOk5mkOK4ZBddyxz/hB9JrVNl08m5gXGObdImK5Sh+2kf4W4aME1dQkIi"
        "IpTe6Zj+91Vv63QYYstap7A8wushDtApNyKpKj4Me7UpFy5ACZCpF1alId7lkOw45d2y5Q==").value();
    // The unaltered message has to open first; otherwise the cases below would fail for a reason
    // other than their own change.
    ASSERT_EQ(DataDecryptor::decryptData(message, password),
              bytesOf("a password long enough for three blocks of ciphertext"));
    const std::size_t size = message.size();
    struct Case {
        const char* name;
        Bytes input;
        std::string decryptWith;
        std::int64_t code;
        const char* description;
    };
    // Works on a copy, so every case differs from the good message in one byte only.
    auto flipped = [&](std::size_t offset, std::uint8_t mask = 0x01) {
        Bytes copy = message;
        copy[offset] ^= mask;
        return copy;
    };
    // The 53 bytes of plaintext pad to 64, which makes a message of 130 bytes: ciphertext at 34 to
    // 97 and HMAC at 98 to 129. So size - 33 is the last ciphertext byte and size - 32 the first
    // HMAC byte. Cutting 48 bytes removes the HMAC and one block, and the last 32 bytes left,
    // which are ciphertext, stand where the HMAC is expected.
    const Case cases[] = {
        {"encryption salt", flipped(2), password, 1, "HMAC Mismatch"},
        {"HMAC salt", flipped(17), password, 1, "HMAC Mismatch"},
        {"first ciphertext byte", flipped(34), password, 1, "HMAC Mismatch"},
        // Would make the padding of the last block invalid: still the one error.
        {"last ciphertext byte", flipped(size - 33, 0x80), password, 1, "HMAC Mismatch"},
        {"first HMAC byte", flipped(size - 32), password, 1, "HMAC Mismatch"},
        {"last HMAC byte", flipped(size - 1), password, 1, "HMAC Mismatch"},
        {"cut short by one byte", Bytes(message.begin(), message.end() - 1), password, 1, "HMAC Mismatch"},
        {"one block missing", Bytes(message.begin(), message.end() - 48), password, 1, "HMAC Mismatch"},
        {"wrong password", message, "incorrect horse", 1, "HMAC Mismatch"},
        {"version byte 2", [&] { Bytes copy = message; copy[0] = 2; return copy; }(), password, 2, "Unknown header"},
    };
    for (const Case& c : cases) {
        // Chunk 0 feeds the input whole. Chunks of 7 cross the field borders at 10, 18 and 34, so
        // header fields arrive in pieces.
        for (std::size_t chunk : {0, 7}) {
            SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
            CryptorSink sink;
            const auto& state = sink.run(DataDecryptor::create(c.decryptWith, sink.handler()), c.input, chunk);
            // run() returns even when its wait times out, so this check is what tells a finished
            // cryptor from a stalled one.
            ASSERT_TRUE(state.ended);
            ASSERT_TRUE(state.error);
            EXPECT_EQ(state.error->domain(), DataCipherErrorDomain);
            EXPECT_EQ(state.error->code(), c.code);
            EXPECT_EQ(state.error->localizedDescription(), c.description);
            EXPECT_TRUE(state.data.empty()) << "plaintext of an unauthenticated message reached the handler";
        }
        NSError error;
        // The one-call function must give the same verdict as the streaming object.
        EXPECT_EQ(DataDecryptor::decryptData(c.input, c.decryptWith, &error), std::nullopt);
        EXPECT_EQ(error.code(), c.code);
    }
}

TEST(DataDecryptor, IVIsNotCoveredByTheHMAC) {
    // The format authenticates the ciphertext alone: a changed IV changes the first block.
    const Bytes plaintext = bytesOf("0123456789abcdef and a second block");
    Bytes message = encrypt(plaintext);
    // The IV starts at byte 18, so this is its fourth byte. In CBC the IV is XORed into the first
    // decrypted block, so the same bit flips in plaintext byte 3: '3' (0x33) becomes 0x13. The
    // second block depends on the first ciphertext block and stays as it was.
    message[18 + 3] ^= 0x20;
    Bytes expected = plaintext;
    expected[3] ^= 0x20;
    EXPECT_EQ(DataDecryptor::decryptData(message, password), expected);
}

TEST(DataDecryptor, FeedingOneByteAtATimeGivesWhatFeedingWholeGives) {
    Bytes plaintext(1024);
    // Since 7 is odd, the values run through all 256 bytes before they repeat, so a lost, doubled
    // or swapped chunk shows up in the comparison.
    for (std::size_t i = 0; i < plaintext.size(); ++i) plaintext[i] = std::uint8_t(i * 7 + 3);
    const Bytes message = encrypt(plaintext);

    // run() returns a reference to state that the sink keeps alive, so the sinks are named
    // variables that outlast the checks.
    CryptorSink whole, byByte;
    const auto& wholeState = whole.run(DataDecryptor::create(password, whole.handler()), message);
    const auto& byteState = byByte.run(DataDecryptor::create(password, byByte.handler()), message, 1);
    EXPECT_FALSE(wholeState.error);
    EXPECT_FALSE(byteState.error);
    EXPECT_EQ(wholeState.data, plaintext);
    EXPECT_EQ(byteState.data, wholeState.data);

    // And the encryptor fed byte by byte writes a message that reads back the same.
    CryptorSink encrypted;
    const auto& encryptedState =
        encrypted.run(DataEncryptor::create(DataCipherSettings::AES256(), password, encrypted.handler()), plaintext, 1);
    ASSERT_FALSE(encryptedState.error);
    // Only the sizes can be compared, because this message has salts and an IV of its own.
    EXPECT_EQ(encryptedState.data.size(), message.size());
    EXPECT_EQ(DataDecryptor::decryptData(encryptedState.data, password), plaintext);
}

TEST(DataDecryptor, KeyFormWithAndWithoutHMAC) {
    const Bytes encryptionKey(32, 0x11), HMACKey(32, 0x22);
    const Bytes plaintext = bytesOf("key form plaintext, two blocks");
    struct Case {
        const char* name;
        Bytes encryptionKey;
        Bytes HMACKey;
        std::size_t size;
    };
    // The key form carries no salts, so its header is 2 + 16 bytes, and the 30 bytes of plaintext
    // pad to 32. A message without an HMAC key simply ends after the ciphertext. The 16-byte key
    // gives the same size as the 32-byte one, as AES blocks are 16 bytes for either.
    const Case cases[] = {
        {"AES-256 with HMAC", encryptionKey, HMACKey, 2 + 16 + 32 + 32},
        {"AES-256 without HMAC", encryptionKey, Bytes(), 2 + 16 + 32},
        {"AES-128 with HMAC", Bytes(16, 0x33), HMACKey, 2 + 16 + 32 + 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSError error;
        std::optional<Bytes> message =
            DataEncryptor::encryptData(plaintext, DataCipherSettings::AES256(), c.encryptionKey, c.HMACKey, &error);
        ASSERT_TRUE(message) << error.description();
        EXPECT_EQ(message->size(), c.size);
        EXPECT_EQ((*message)[0], 1);
        // The second byte tells the forms apart: 0 for keys, 1 for a password.
        EXPECT_EQ((*message)[1], 0);
        EXPECT_EQ(DataDecryptor::decryptData(*message, c.encryptionKey, c.HMACKey, &error), plaintext)
            << error.description();
        if (!c.HMACKey.empty()) {
            // Recomputes the HMAC over the ciphertext alone, leaving out the 18 header bytes in
            // front and the 32 bytes of the HMAC itself.
            const Bytes ciphertext(message->begin() + 18, message->end() - 32);
            const auto mac = HMACContext::SHA256(c.HMACKey, ciphertext);
            EXPECT_EQ(Bytes(message->end() - 32, message->end()), Bytes(mac.begin(), mac.end()));
        }
    }
}

TEST(DataDecryptor, MessageOfTheOtherFormIsRefused) {
    const Bytes key(32, 0x44);
    const Bytes passwordForm = encrypt(bytesOf("secret"));
    const Bytes keyForm = DataEncryptor::encryptData(bytesOf("secret"), DataCipherSettings::AES256(), key, key).value();
    NSError error;
    // The form byte decides here: the error is an unknown header, not an HMAC mismatch, although
    // the keys could not have matched either.
    EXPECT_EQ(DataDecryptor::decryptData(passwordForm, key, key, &error), std::nullopt);
    EXPECT_EQ(error.code(), DataCipherErrorUnknownHeader);
    // Cleared so that the code left by the first call can't satisfy the second check.
    error = NSError();
    EXPECT_EQ(DataDecryptor::decryptData(keyForm, password, &error), std::nullopt);
    EXPECT_EQ(error.code(), DataCipherErrorUnknownHeader);
}

TEST(DataDecryptor, IncompleteMessagesAreErrorsNotEmptySuccess) {
    const Bytes message = encrypt(bytesOf("secret"));
    struct Case {
        const char* name;
        std::size_t length;
        std::int64_t code;
    };
    // The password header is 34 bytes long, and anything shorter is an unknown header. With 34
    // bytes no HMAC follows. With 66 the 32 bytes after the header are taken for the HMAC and no
    // ciphertext is left, which must not pass for an empty plaintext.
    const Case cases[] = {
        {"nothing", 0, DataCipherErrorUnknownHeader},
        {"version byte only", 1, DataCipherErrorUnknownHeader},
        {"header cut inside the IV", 20, DataCipherErrorUnknownHeader},
        {"header only", 34, DataCipherErrorHMACMismatch},
        {"header and HMAC-sized tail", 66, DataCipherErrorHMACMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSError error;
        EXPECT_EQ(DataDecryptor::decryptData(Bytes(message.begin(), message.begin() + std::ptrdiff_t(c.length)),
                                             password, &error),
                  std::nullopt);
        EXPECT_EQ(error.code(), c.code);
    }
}

TEST(DataCipher, NothingHappensAfterTheEnd) {
    const Bytes message = encrypt(bytesOf("secret"));
    CryptorSink sink;
    auto decryptor = DataDecryptor::create(password, sink.handler());
    const auto& state = sink.run(decryptor, message);
    ASSERT_FALSE(state.error);
    const int calls = state.calls;
    // Feeds the complete valid message again; if it were still processed, the data would grow to
    // "secretsecret" or the call count would rise.
    decryptor->addData(message);
    decryptor->finish();
    // Anything still posted would run before this block.
    decryptor->queue()->sync([] {});
    EXPECT_EQ(state.calls, calls);
    EXPECT_EQ(state.callsAfterEnd, 0);
    EXPECT_FALSE(decryptor->error());
    EXPECT_EQ(state.data, bytesOf("secret"));
}

TEST(DataCipher, HandlerRunsOnTheMainQueueWhenCreatedThere) {
    ASSERT_TRUE(DispatchQueue::isMainThread());
    const Bytes message = encrypt(bytesOf("on the main queue"));
    // The handler captures these shared pointers by value, so what it writes to stays alive even
    // if a failed assertion leaves the test early.
    auto offMain = std::make_shared<std::atomic<int>>(0);
    auto received = std::make_shared<Bytes>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto decryptor = DataDecryptor::create(password, [=](DataCipher& cryptor, const Bytes& data) {
        if (!DispatchQueue::isMainThread()) ++*offMain;
        received->insert(received->end(), data.begin(), data.end());
        if (cryptor.isFinished()) *done = true;
    });
    decryptor->addData(message);
    decryptor->finish();
    // No response queue is set, so the handler is due on the main queue. Blocking this thread as
    // CryptorSink does would keep the handler from running, so the test waits with runUntil
    // instead.
    ASSERT_TRUE(runUntil([&] { return done->load(); }));
    EXPECT_EQ(*offMain, 0);
    EXPECT_EQ(*received, bytesOf("on the main queue"));
}

TEST(DataCipher, MisuseAndUnusableSettingsAreReported) {
    try {
        DataDecryptor::create(password, nullptr);
        // Reached only if create() returned instead of throwing.
        FAIL() << "an empty handler was accepted";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), NSInternalInconsistencyException);
        EXPECT_EQ(exception.reason(), "Invalid parameter not satisfying: handler");
    }
    NSError error;
    // AES takes keys of 16, 24 or 32 bytes, so 20 bytes can't start a cipher, and create() reports
    // this through a null result and the error.
    EXPECT_EQ(DataEncryptor::create(DataCipherSettings::AES256(), Bytes(20, 1), Bytes(), [](DataCipher&, const Bytes&) {},
                                    &error),
              nullptr);
    EXPECT_EQ(error.code(), -4300);
    error = NSError();
    // A well-formed key-form header (version 1, form 0, IV) followed by two bytes: the header gets
    // past the checks, so the error comes from the 20-byte key.
    EXPECT_EQ(DataDecryptor::decryptData(Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5},
                                         Bytes(20, 1), Bytes(), &error),
              std::nullopt);
    EXPECT_EQ(error.code(), -4300);
}

TEST(DataCipher, SynchronousCallsFromManyQueuesAtOnce) {
    DispatchGroup group;
    std::atomic<int> good{0};
    for (int i = 0; i < 12; ++i) {
        // Each block uses a text of its own, so results mixed up between concurrent calls would
        // not compare equal. The counter is atomic because the blocks run in parallel, and it is
        // captured by reference, so the group has to be waited for before it goes out of scope.
        group.async(DispatchQueue::global(), [&good, i] {
            const Bytes plaintext = bytesOf("message " + std::to_string(i));
            std::optional<Bytes> message = DataEncryptor::encryptData(plaintext, DataCipherSettings::AES256(), password);
            if (message && DataDecryptor::decryptData(*message, password) == plaintext) ++good;
        });
    }
    ASSERT_TRUE(group.wait(waitCeiling()));
    EXPECT_EQ(good, 12);
}

// ConsumeToIndex cuts the given number of bytes off the front of its argument in place and returns
// them. From "abcdef", 2 returns "ab" and leaves "cdef"; 0 takes nothing, and the full remaining
// length leaves the buffer empty.
TEST(ConsumeToIndex, ReturnsTheFrontAndKeepsTheRest) {
    Bytes data = bytesOf("abcdef");
    EXPECT_EQ(ConsumeToIndex(data, 2), bytesOf("ab"));
    EXPECT_EQ(data, bytesOf("cdef"));
    EXPECT_EQ(ConsumeToIndex(data, 0), Bytes());
    EXPECT_EQ(ConsumeToIndex(data, 4), bytesOf("cdef"));
    EXPECT_TRUE(data.empty());
}

}  // namespace
