#pragma once

// Ranges of the regular-expression layer: location and length in UTF-16 units of the whole
// subject, as ICU counts them. {NotFound, 0} means none; a length of WholeLength stands for the
// rest of the string and is in bounds only with location 0.

#include <cstdint>
#include <limits>

struct RXRange {
    static constexpr std::uint64_t NotFound = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    static constexpr std::uint64_t WholeLength = std::numeric_limits<std::uint64_t>::max();

    std::uint64_t location = NotFound;
    std::uint64_t length = 0;

    static constexpr RXRange none() { return {NotFound, 0}; }
    static constexpr RXRange whole() { return {0, WholeLength}; }
    constexpr std::uint64_t end() const { return location + length; }
    constexpr bool found() const { return location != NotFound; }

    friend constexpr bool operator==(const RXRange&, const RXRange&) = default;
};

// ICU's flag bits (UREGEX_CASE_INSENSITIVE, UREGEX_MULTILINE, ...), handed to ICU unchanged.
using RXRegexOptions = std::uint32_t;

// What a block enumeration hands its block.
using RXRegexEnumerationOptions = std::uint64_t;
// The block gets ranges only, no strings.
inline constexpr RXRegexEnumerationOptions RXRegexEnumerationCapturedStringsNotRequired = 0x200;
// The replacement block hands over the string it returns (always so here: strings are values).
inline constexpr RXRegexEnumerationOptions RXRegexEnumerationReplacementStringOwned = 0x400;
// The strings are reused from match to match and valid only during the block call.
inline constexpr RXRegexEnumerationOptions RXRegexEnumerationBorrowedCapturedStrings = 0x800;
