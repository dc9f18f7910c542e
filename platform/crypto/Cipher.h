#pragma once

// AES in CBC or ECB mode, with or without PKCS#7 padding, one-shot or streaming.
//
// The key is always exactly `keySize` bytes (16, 24 or 32): a longer key contributes its
// first `keySize` bytes, a shorter one is copied into a zero-filled buffer first, so no byte
// past the caller's is read. An empty IV means sixteen zero bytes; ECB ignores the IV.
//
// Without padding, input whose length is not a multiple of 16 fails at finish with
// AlignmentError; nothing is dropped silently. Bad padding on decryption is DecodeError.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/crypto/CipherStatus.h"
#include "platform/foundation/Value.h"

enum class CipherOperation : std::uint32_t { Encrypt = 0, Decrypt = 1 };
enum class CipherAlgorithm : std::uint32_t { AES = 0 };

// Option mask of the platform cipher.
using CipherOptions = std::uint32_t;
inline constexpr CipherOptions CipherOptionPKCS7Padding = 1;
inline constexpr CipherOptions CipherOptionECBMode = 2;

inline constexpr std::size_t AESBlockSize = 16;
inline constexpr std::size_t AES128KeySize = 16;
inline constexpr std::size_t AES256KeySize = 32;

using ByteView = std::span<const std::uint8_t>;

class Cipher {
public:
    ~Cipher();
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;

    // nullptr and the status when the algorithm or key size is not supported or memory runs out.
    static std::unique_ptr<Cipher> create(CipherOperation operation, CipherAlgorithm algorithm, CipherOptions options,
                                          ByteView key, std::size_t keySize, ByteView iv, CipherStatus& status);

    // Room `update` (final false) or `update` plus `finish` (final true) needs for
    // `inputLength` more bytes of input.
    std::size_t outputLength(std::size_t inputLength, bool final) const;

    // Writes whole blocks into `output`; BufferTooSmall (and nothing consumed) when `output`
    // is shorter than outputLength(input.size(), false).
    CipherStatus update(ByteView input, std::span<std::uint8_t> output, std::size_t& written);
    // Writes the last block; the cipher takes no more input afterwards.
    CipherStatus finish(std::span<std::uint8_t> output, std::size_t& written);

    // The same, appending to `output`.
    CipherStatus update(ByteView input, Bytes& output);
    CipherStatus finish(Bytes& output);

    // Whole input in one call. On failure `written` is 0 and `output` holds nothing useful.
    static CipherStatus crypt(CipherOperation operation, CipherAlgorithm algorithm, CipherOptions options, ByteView key,
                              std::size_t keySize, ByteView iv, ByteView input, std::span<std::uint8_t> output,
                              std::size_t& written);
    // Sizes `output` to the bytes produced (empty on failure).
    static CipherStatus crypt(CipherOperation operation, CipherAlgorithm algorithm, CipherOptions options, ByteView key,
                              std::size_t keySize, ByteView iv, ByteView input, Bytes& output);

private:
    struct Context;
    explicit Cipher(std::unique_ptr<Context> context);
    std::unique_ptr<Context> context_;
};
