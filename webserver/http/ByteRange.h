#pragma once

// A run of bytes of a resource, and the reading of a request's "Range" header into such runs.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct ByteRange {
    std::uint64_t location = 0;
    std::uint64_t length = 0;

    std::uint64_t end() const { return location + length; }

    // The smaller location first; equal locations, the smaller length first.
    friend auto operator<=>(const ByteRange&, const ByteRange&) = default;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The bytes two ranges share: (0, 0) when one ends before the other begins; ranges that only
// touch share a run of length 0.
ByteRange ByteRangeOverlap(ByteRange a, ByteRange b);

// A header asking for more ranges than this is ignored (the whole resource is sent): ranges
// are checked pairwise for overlap, and nobody needs hundreds of them.
inline constexpr std::size_t kMaximumByteRanges = 100;

// The ranges of a "Range" header value for a resource of contentLength bytes, sorted by
// location, then length. None when the header is not a satisfiable byte-range request: no "="
// or a unit other than "bytes", an item that does not parse or lies outside the resource, two
// ranges overlapping by a byte or more, or more than kMaximumByteRanges items. The caller then
// sends the whole resource with its own status; there is no 416 answer.
//
// Items: "N" is the one byte N; "A-B" bytes A to B; "A-" from A to the end; "-B" the last B
// bytes. Numbers are read with the lenient decimal parser.
std::optional<std::vector<ByteRange>> parseRangeRequest(std::string_view value, std::uint64_t contentLength);
