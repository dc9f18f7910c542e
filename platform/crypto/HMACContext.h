#pragma once

// Streaming HMAC-SHA256: feed any number of chunks, then finish once.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/crypto/Cipher.h"

// The platform's HMAC algorithm numbers; only SHA-256 is offered.
enum class HMACAlgorithm : std::uint32_t { SHA256 = 2 };

class HMACContext {
public:
    static constexpr std::size_t SHA256Length = 32;

    // Any key length, the empty key included.
    explicit HMACContext(ByteView key);
    ~HMACContext();
    HMACContext(const HMACContext&) = delete;
    HMACContext& operator=(const HMACContext&) = delete;

    void update(ByteView data);
    std::array<std::uint8_t, SHA256Length> finish();

    static std::array<std::uint8_t, SHA256Length> SHA256(ByteView key, ByteView data);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};
