#pragma once

// Status codes of the platform's cipher, digest and key-derivation calls. Callers pass them
// on as error codes, so the values are the platform's own.

#include <cstdint>

enum class CipherStatus : std::int32_t {
    Success = 0,
    ParamError = -4300,
    BufferTooSmall = -4301,
    MemoryFailure = -4302,
    AlignmentError = -4303,
    DecodeError = -4304,
    Unimplemented = -4305,
};

inline constexpr std::int32_t statusCode(CipherStatus status) { return static_cast<std::int32_t>(status); }
