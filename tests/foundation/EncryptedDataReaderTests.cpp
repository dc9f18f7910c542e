// Our messages against independent readers and writers of the format: the Python one
// (tests/foundation/encrypted_data_reader.py: Python's hashlib and hmac with the openssl
// command for the cipher), and the fake bridge's, which reads the passwords it is sent.

#include <gtest/gtest.h>

#include "foundation/CryptoHelper.h"
#include "foundation/NSData+Base64.h"
#include "tests/support/Python.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/fakebridge/PasswordDecryption.h"

namespace {

PythonRun runReader(const std::string& mode, const std::string& password, const std::string& input) {
    return runPython({(sourceDirectory() / "tests/foundation/encrypted_data_reader.py").string(), mode, password}, input);
}

const std::string plaintexts[] = {
    "",
    "pw",
    "exactly16bytes!!",
    "a longer password with \xc3\xbc" "n\xc3\xaf" "c\xc3\xb8" "de, spanning several blocks of the cipher",
};

TEST(EncryptedDataReader, ReadsWhatWeWrite) {
    for (const std::string& plaintext : plaintexts) {
        SCOPED_TRACE(plaintext);
        const PythonRun run = runReader("decrypt", "reader-secret", CryptoHelper::encrypt(plaintext, "reader-secret").value());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, plaintext);
    }
    // Stored passwords: the application's own password is part of the stored format.
    const PythonRun stored = runReader("decrypt", "Qm7rTwk2PxLdv9Z", CryptoHelper::encrypt("stored").value());
    EXPECT_EQ(stored.status, 0);
    EXPECT_EQ(stored.output, "stored");
    // And it checks the HMAC: our message under another password does not read.
    EXPECT_EQ(runReader("decrypt", "other", CryptoHelper::encrypt("x", "reader-secret").value()).status, 1);
}

TEST(EncryptedDataReader, WeReadWhatItWrites) {
    for (const std::string& plaintext : plaintexts) {
        SCOPED_TRACE(plaintext);
        const PythonRun run = runReader("encrypt", "reader-secret", plaintext);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(CryptoHelper::decrypt(run.output, "reader-secret"), plaintext);
        EXPECT_EQ(CryptoHelper::decrypt(run.output, "reader-secreT"), std::nullopt);
    }
}

// The fake bridge takes what the application and the Python writer encrypt alike.
TEST(EncryptedDataReader, TheFakeBridgeReadsBothWriters) {
    for (const std::string& plaintext : plaintexts) {
        SCOPED_TRACE(plaintext);
        const PythonRun written = runReader("encrypt", "bridge-token-key", plaintext);
        ASSERT_EQ(written.status, 0) << written.errors;
        EXPECT_EQ(decryptPassword(written.output, "bridge-token-key"), plaintext);
        EXPECT_EQ(decryptPassword(CryptoHelper::encrypt(plaintext, "bridge-token-key").value(), "bridge-token-key"), plaintext);
    }
}

// Anything that is not this password's message reads as nothing, never as some text.
TEST(EncryptedDataReader, TheFakeBridgeRefusesWhatDoesNotRead) {
    const std::string message = CryptoHelper::encrypt("pg-s3cret!", "bridge-token-key").value();
    const Bytes bytes = dataWithBase64EncodedString(message).value();
    const auto flipped = [&](std::size_t offset) {
        Bytes copy = bytes;
        copy[offset] ^= 0x01;
        return base64EncodedString(copy).value();
    };
    const struct {
        const char* name;
        std::string text;
        std::string password;
    } cases[] = {
        {"another password", message, "bridge-token-kex"},
        {"version 0", flipped(0), "bridge-token-key"},
        {"the key form", flipped(1), "bridge-token-key"},
        {"another HMAC salt", flipped(12), "bridge-token-key"},
        {"altered ciphertext", flipped(40), "bridge-token-key"},
        {"altered HMAC", flipped(bytes.size() - 1), "bridge-token-key"},
        {"cut short", base64EncodedString(Bytes(bytes.begin(), bytes.begin() + 34 + 16 + 31)).value(), "bridge-token-key"},
        {"not Base64", "%%%%", "bridge-token-key"},
        {"empty", "", "bridge-token-key"},
    };
    for (const auto& c : cases) EXPECT_EQ(decryptPassword(c.text, c.password), std::nullopt) << c.name;
}

}  // namespace
