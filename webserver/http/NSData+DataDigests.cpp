/*
 * Computes MD5 and SHA-1 digests and converts bytes to hexadecimal and to and from Base64. Text
 * overloads view their characters as bytes and call the byte versions, so both give the same
 * result. Encoder and decoder share one alphabet, from which the decoder's table is built at
 * compile time.
 */
#include "webserver/http/NSData+DataDigests.h"

#include <array>

#include <openssl/evp.h>

namespace {

// The one call into the crypto library; the platform's digest functions replace it once they
// are in the tree.
Bytes digest(const EVP_MD* type, std::span<const std::uint8_t> data) {
    // Room for the longest digest the library produces, cut down afterwards to the length it
    // reports.
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    // A failed call gives an empty result, which no real digest is: MD5 has 16 bytes and SHA-1 has
    // 20.
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, type, nullptr) != 1) length = 0;
    out.resize(length);
    return out;
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One entry for each byte value, so the decoder can index it with any input byte; -1 marks a byte
// outside the alphabet.
constexpr std::array<std::int8_t, 256> symbolValues() {
    std::array<std::int8_t, 256> values{};
    for (auto& v : values) v = -1;
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return values;
}

constexpr auto kSymbolValues = symbolValues();

}  // namespace

Bytes md5Digest(std::span<const std::uint8_t> data) { return digest(EVP_md5(), data); }
Bytes md5Digest(std::string_view text) { return md5Digest(asBytes(text)); }
Bytes sha1Digest(std::span<const std::uint8_t> data) { return digest(EVP_sha1(), data); }
Bytes sha1Digest(std::string_view text) { return sha1Digest(asBytes(text)); }

std::string hexStringValue(std::span<const std::uint8_t> data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(data.size() * 2);
    for (std::uint8_t byte : data) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

std::string base64Encoded(std::span<const std::uint8_t> data) {
    std::string text;
    // Each started group of three bytes gives four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    text.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t group = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    // One or two bytes are left over and are padded to four characters: "M" gives "TQ==" and "Ma"
    // gives "TWE=".
    if (const std::size_t rest = data.size() - i; rest > 0) {
        const std::uint32_t group = (data[i] << 16) | (rest == 2 ? data[i + 1] << 8 : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string base64Encoded(std::string_view text) { return base64Encoded(asBytes(text)); }

Bytes base64Decoded(std::span<const std::uint8_t> data) {
    Bytes out;
    out.reserve(data.size() / 4 * 3);
    std::uint32_t group = 0;
    int symbols = 0;
    for (std::uint8_t byte : data) {
        if (byte == '=') {
            // Two symbols hold 12 bits, of which the low 4 are filler; three hold 18, with 2 of
            // filler. For "TWE=" group is 79236, and the shifts by 10 and 2 give 77 and 97, "Ma".
            if (symbols == 2) {
                out.push_back(static_cast<std::uint8_t>(group >> 4));
            } else if (symbols == 3) {
                out.push_back(static_cast<std::uint8_t>(group >> 10));
                out.push_back(static_cast<std::uint8_t>(group >> 2));
            }
            // The first "=" ends the data, and whatever follows it is not read.
            return out;
        }
        const std::int8_t value = kSymbolValues[byte];
        // Line ends and other bytes outside the alphabet are skipped without an error, and a group
        // carries on across them.
        if (value < 0) continue;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++symbols == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            symbols = 0;
        }
    }
    // Without a closing "=" an incomplete last group adds nothing: "TWFuTQ" gives "Man".
    return out;
}

Bytes base64Decoded(std::string_view text) { return base64Decoded(asBytes(text)); }
