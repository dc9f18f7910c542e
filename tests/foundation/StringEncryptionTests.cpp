/*
 * Checks MD5 digests and two AES paths against fixed vectors and by round trips. The AES256
 * functions accept a key of free length and report failure as nullopt, while StringEncryption
 * works on a sixteen-byte key and rewrites the padding options its caller passes in. Small hex
 * helpers turn byte results into text, so that a mismatch prints readably. What EncryptString
 * writes is read back through CryptoHelper, which ties the two to one format and one key rule.
 */
#include <cstdio>

#include <gtest/gtest.h>

#include "foundation/CryptoHelper.h"
#include "foundation/NSData+AES256.h"
#include "foundation/NSString+MD5.h"
#include "foundation/StringEncryption.h"
#include "platform/foundation/ErrorLog.h"
#include "tests/support/BytesTesting.h"

namespace {

std::string hex(const Bytes& bytes) {
    std::string out;
    // Two digits and the terminating zero; in a smaller buffer snprintf would cut off the second
    // digit.
    char pair[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        out += pair;
    }
    return out;
}

// Reads two digits at a time: an odd last digit is dropped, and std::stoi throws on a pair such as
// "zz".
Bytes fromHex(std::string_view text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(std::uint8_t(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

TEST(MD5, LowerCaseHexOfTheTextUpToItsFirstZeroByte) {
    EXPECT_EQ(MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The length 7 is passed because a string built from the bare literal would already end at the
    // zero byte, and the case would compare "abc" with itself.
    EXPECT_EQ(MD5(std::string("abc\0def", 7)), MD5("abc"));
    // md5data gives the digest as 32 upper-case hex characters in a byte buffer, not as the 16 raw
    // digest bytes.
    EXPECT_EQ(StringEncryption().md5data(""), bytesOf("D41D8CD98F00B204E9800998ECF8427E"));
}

TEST(AES256, ZeroIVAndKeyTextCutOrZeroFilledTo32Bytes) {
    // Key "key" is the bytes 6b 65 79 followed by 29 zero bytes.
    EXPECT_EQ(hex(AES256EncryptWithKey(bytesOf("abc"), std::string("key")).value()), "e55987d818b95c572aae2a031bdc0712");

    const std::string key32 = "0123456789abcdef0123456789abcdef";
    // These 43 bytes need 5 bytes of padding to fill three blocks, hence the 48 expected below.
    const Bytes data = bytesOf("the quick brown fox jumps over the lazy dog");
    EXPECT_EQ(AES256EncryptWithKey(data, key32 + "tail"), AES256EncryptWithKey(data, key32));
    for (const std::string& key : {std::string(), std::string("k"), key32, key32 + "tail"}) {
        SCOPED_TRACE(key);
        std::optional<Bytes> encrypted = AES256EncryptWithKey(data, key);
        ASSERT_TRUE(encrypted);
        EXPECT_EQ(encrypted->size(), 48u);
        EXPECT_EQ(AES256DecryptWithKey(*encrypted, key), data);
    }
}

TEST(AES256, FailuresAreNullopt) {
    const Bytes encrypted = AES256EncryptWithKey(bytesOf("secret"), std::string("right")).value();
    // Six bytes pad to one block of 16; without its last byte the ciphertext has 15, which is not
    // a whole block.
    EXPECT_EQ(AES256DecryptWithKey(Bytes(encrypted.begin(), encrypted.end() - 1), "right"), std::nullopt);
    // Under another key the blocks decrypt to noise; for these fixed keys its padding is wrong.
    EXPECT_EQ(AES256DecryptWithKey(encrypted, "wrong"), std::nullopt);
    // The text overload expects Base64, unlike the Bytes overload above, and gives nullopt for
    // other text rather than throwing.
    EXPECT_EQ(AES256DecryptWithKey(std::string("not base64 !!!"), "k"), std::nullopt);
    EXPECT_EQ(AES256DecryptWithKey(std::string(""), "k"), std::nullopt);

    const std::string text = "p\xc3\xa4ssword";
    std::optional<std::string> encryptedText = AES256EncryptWithKey(text, std::string("k"));
    ASSERT_TRUE(encryptedText);
    EXPECT_EQ(encryptedText->find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(AES256DecryptWithKey(*encryptedText, "k"), text);
}

// encrypt chooses the padding from the data length, not from the option given, and writes its
// choice back through the pointer. 32 bytes divide by 16, so the padding flag is cleared; 5 do
// not, so it is set and the output grows to 16. Pass the rewritten options on to decrypt, since
// the ciphertext itself does not tell whether it is padded.
TEST(StringEncryption, RawCipherRewritesPaddingOnEncryption) {
    const StringEncryption cipher;
    const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f");
    struct Case {
        const char* name;
        std::size_t length;
        CipherOptions given;
        CipherOptions rewritten;
        std::size_t output;
    };
    const Case cases[] = {
        {"whole blocks: no padding", 32, CipherOptionPKCS7Padding, 0, 32},
        {"partial block: padding", 5, 0, CipherOptionPKCS7Padding, 16},
        {"ECB stays ECB", 16, CipherOptionECBMode, CipherOptionECBMode, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CipherOptions options = c.given;
        std::optional<Bytes> encrypted = cipher.encrypt(Bytes(c.length, 0x41), key, &options);
        EXPECT_EQ(options, c.rewritten);
        ASSERT_TRUE(encrypted);
        EXPECT_EQ(encrypted->size(), c.output);
        EXPECT_EQ(cipher.decrypt(*encrypted, key, &options), Bytes(c.length, 0x41));
    }
    // ECB has neither chaining nor an IV, and one full block gets no padding, so the expected
    // value is plain AES of this block under this key.
    CipherOptions ecb = CipherOptionECBMode;
    EXPECT_EQ(hex(cipher.encrypt(fromHex("00112233445566778899aabbccddeeff"), key, &ecb).value()),
              "69c4e0d86a7b0430d8cdb78070b4c55a");
    // A partial block without padding fails at the end rather than being dropped.
    CipherOptions none = 0;
    // The 20 bytes are one whole block and 4 left over.
    EXPECT_EQ(cipher.decrypt(Bytes(20, 1), key, &none), std::nullopt);
}

TEST(StringEncryption, EachRawCipherCallLogsItsKeyLengthAndThePaddingAsGiven) {
    const StringEncryption cipher;
    ErrorLogCapture log;
    CipherOptions options = 0;
    ASSERT_TRUE(cipher.encrypt(Bytes(5, 0x41), bytesOf("ab"), &options));  // rewritten to 1 after the lines
    // The text is exactly 16 bytes, one whole block, so its length does not rule it out, and both
    // lines are logged although the call fails. The 19-character key is cut before it reaches the
    // cipher, so 16 is logged; the key "ab" above goes in as given and logs 2.
    EXPECT_EQ(StringEncryption::DecryptString("not a ciphertext", "0123456789abcdefXYZ"), std::nullopt);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"doCipher: key length: 2", "pkcs7: 0",
                                                     "doCipher: key length: 16", "pkcs7: 1"}));
}

TEST(StringEncryption, RawKeyIsSixteenBytesZeroFilledWhenShort) {
    const StringEncryption cipher;
    CipherOptions options = CipherOptionPKCS7Padding;
    // "ab" is used as 61 62 and fourteen zero bytes.
    EXPECT_EQ(hex(cipher.encrypt(bytesOf("hello"), bytesOf("ab"), &options).value()),
              "0972d7dac1a59e007bf0f8c28c422773");
    // Five bytes are a partial block, so both calls leave the padding flag set, and sharing the
    // options does not make the result depend on which argument is evaluated first.
    EXPECT_EQ(cipher.encrypt(bytesOf("hello"), bytesOf("0123456789abcdefXYZ"), &options),
              cipher.encrypt(bytesOf("hello"), bytesOf("0123456789abcdef"), &options));
}

TEST(StringEncryption, DecryptStringUsesTheFirstSixteenCharactersOfTheKey) {
    const Bytes ciphertext = fromHex("674c7ef38e78cabd9cec9c125823a639");  // "hello" under "0123456789abcdef"
    // DecryptString takes raw cipher bytes carried in a std::string, not hex or Base64.
    const std::string text(ciphertext.begin(), ciphertext.end());
    EXPECT_EQ(StringEncryption::DecryptString(text, "0123456789abcdef-and-more"), "hello");
    // This key has 16 characters too, so what fails is the key itself and not its length.
    EXPECT_EQ(StringEncryption::DecryptString(text, "another key here"), std::nullopt);
    EXPECT_EQ(StringEncryption::DecryptString("short", "0123456789abcdef"), std::nullopt);
}

// EncryptString cuts the token to its first 16 characters, so whoever decrypts through
// CryptoHelper must make the same cut; the full token gives nullopt.
TEST(StringEncryption, EncryptStringNeedsSixteenCharactersOfKey) {
    const std::string token = "0f8b6c1e-2a47-4d3b-9c55-7e2d1a0b3f64";
    std::optional<std::string> encrypted = StringEncryption::EncryptString("pw", token);
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(CryptoHelper::decrypt(*encrypted, token.substr(0, 16)), "pw");
    EXPECT_EQ(CryptoHelper::decrypt(*encrypted, token), std::nullopt);

    const std::string exact = "0123456789abcdef";
    EXPECT_EQ(CryptoHelper::decrypt(StringEncryption::EncryptString("pw", exact).value(), exact), "pw");
    // No session token yet: an error, not a message under a guessable key.
    EXPECT_EQ(StringEncryption::EncryptString("pw", ""), std::nullopt);
    // Fifteen characters are one too few: a short key is refused here, whereas the raw cipher
    // fills it up with zero bytes.
    EXPECT_EQ(StringEncryption::EncryptString("pw", "0123456789abcde"), std::nullopt);
    // Characters, not bytes: sixteen two-byte characters are enough.
    std::string accents;
    for (int i = 0; i < 16; ++i) accents += "\xc3\xa9";
    EXPECT_TRUE(StringEncryption::EncryptString("pw", accents));
}

}  // namespace
