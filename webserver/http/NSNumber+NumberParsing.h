#pragma once

// Lenient decimal number parsing, in the manner of the C library's conversions: leading white
// space skipped, an optional sign, then digits; the conversion stops at the first character
// that is not a digit and whatever follows is ignored ("12abc" gives 12). The answer is false
// for no string, for no digits (the result is then 0) and for a value out of the type's range
// (the result then holds the type's limit). The unsigned form accepts a leading "-" and wraps
// ("-1" gives 18446744073709551615), so it must never decide how long a request body is: the
// strict reader in RequestBodyFraming does that.
//
// The platform's integer types are 64 bits wide, so these two serve its signed and unsigned
// integers too.

#include <cstdint>
#include <optional>
#include <string_view>

bool parseString(std::optional<std::string_view> string, std::int64_t* result);
bool parseString(std::optional<std::string_view> string, std::uint64_t* result);
