/*
 * Runs passwords through CryptoHelper::encrypt and decrypt and checks the stored text at both
 * ends: its exact length, what it decodes to, and what comes back. The stored text is Base64
 * around a binary message, so several tests decode it, alter bytes and encode it again before
 * decrypting. Without a second argument both calls use the same built-in secret; with one, the
 * text opens only under that secret. Failure is an empty optional, which the tests keep apart from
 * the empty password.
 */
#include <gtest/gtest.h>

#include "foundation/CryptoHelper.h"
#include "foundation/DataEncryptor.h"
#include "foundation/NSData+Base64.h"

namespace {

TEST(CryptoHelper, StoredFormSizes) {
    const std::string empty = CryptoHelper::encrypt("").value();
    // The 82 bytes are 2 header bytes, two 8-byte salts, a 16-byte IV, one 16-byte padded block
    // and a 32-byte HMAC. Base64 turns them into 28 groups of four, so 112 characters.
    EXPECT_EQ(empty.size(), 112u);
    const Bytes message = dataWithBase64EncodedString(empty).value();
    ASSERT_EQ(message.size(), 82u);
    EXPECT_EQ(message[0], 1);
    EXPECT_EQ(message[1], 1);
    EXPECT_EQ(CryptoHelper::decrypt(empty), "");

    for (std::size_t length : {1, 15, 16, 31}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'p');
        const std::string stored = CryptoHelper::encrypt(text).value();
        // Padding adds 1 to 16 bytes, so 15 characters still fit one block while 16 need a second:
        // 98 bytes, 33 groups, 132 characters.
        EXPECT_EQ(stored.size(), length < 16 ? 112u : 132u);
        EXPECT_EQ(dataWithBase64EncodedString(stored)->size(), length < 16 ? 82u : 98u);
        EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(CryptoHelper::decrypt(stored), text);
    }
}

TEST(CryptoHelper, TwoEncryptionsOfOneTextDifferAndBothDecrypt) {
    const std::string text = "s3cr\xc3\xa9t";
    const std::string first = CryptoHelper::encrypt(text).value();
    const std::string second = CryptoHelper::encrypt(text).value();
    EXPECT_NE(first, second);
    EXPECT_EQ(CryptoHelper::decrypt(first), text);
    EXPECT_EQ(CryptoHelper::decrypt(second), text);
}

TEST(CryptoHelper, StoredTextThatDoesNotDecryptIsNullNeverEmpty) {
    const std::string stored = CryptoHelper::encrypt("hunter2").value();
    Bytes message = dataWithBase64EncodedString(stored).value();
    Bytes version2 = message;
    version2[0] = 2;
    // The last group is "XY==": X holds six bits of the last HMAC byte (Y only two).
    std::string lastGroupAltered = stored;
    char& lastByteBits = lastGroupAltered[lastGroupAltered.size() - 4];
    // Swapping for 'B' when the character is already 'A' makes sure that the decoded byte really
    // changes.
    lastByteBits = lastByteBits == 'A' ? 'B' : 'A';
    // The byte 0xff occurs nowhere in valid UTF-8, so here the conversion to text has to fail
    // after the decryption.
    const std::string notUTF8 =
        DataEncryptor::encryptString(Bytes{0xff, 0xfe}, DataCipherSettings::AES256(), "Qm7rTwk2PxLdv9Z").value();
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"HMAC altered in the last group", lastGroupAltered},
        {"version byte 2", base64EncodedString(version2).value()},
        {"cut to the header", base64EncodedString(Bytes(message.begin(), message.begin() + 34)).value()},
        {"one byte", "AQ=="},
        {"no Base64 characters", "===="},
        {"not Base64 at all", "hunter2!"},
        {"plaintext is not UTF-8", notUTF8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CryptoHelper::decrypt(c.text), std::nullopt);
    }
    EXPECT_EQ(CryptoHelper::decrypt(stored, "another secret"), std::nullopt);
    EXPECT_EQ(CryptoHelper::decrypt(stored), "hunter2");
    // No stored password at all is simply the empty password.
    EXPECT_EQ(CryptoHelper::decrypt(""), "");
}

TEST(CryptoHelper, LogOnReEncryptionUnderTheSessionToken) {
    const std::string token = "A1B2C3D4E5F60718293A4B5C6D7E8F90";
    const std::string stored = CryptoHelper::encrypt("db password").value();
    // Opens the stored text under the built-in secret and seals it again under the first 16
    // characters of the token, so the built-in secret no longer opens the result.
    const std::string sent = CryptoHelper::encrypt(CryptoHelper::decrypt(stored).value(), token.substr(0, 16)).value();
    EXPECT_EQ(CryptoHelper::decrypt(sent, token.substr(0, 16)), "db password");
    EXPECT_EQ(CryptoHelper::decrypt(sent), std::nullopt);
}

}  // namespace
