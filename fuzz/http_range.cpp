// A "Range" header arrives from any host on the network. The first byte picks the resource's
// length; the ranges accepted must be sorted, disjoint, inside the resource and few.

#include <cstdint>
#include <string_view>

#include "webserver/http/ByteRange.h"
#include "webserver/http/NSNumber+NumberParsing.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::uint64_t lengths[] = {0, 1, 10, 100, 1000, 65536, 1ULL << 40, UINT64_MAX};
    const std::uint64_t contentLength = lengths[data[0] % 8];
    const std::string_view value(reinterpret_cast<const char*>(data + 1), size - 1);

    std::uint64_t unsignedValue = 0;
    std::int64_t signedValue = 0;
    (void)parseString(value, &unsignedValue);
    (void)parseString(value, &signedValue);

    const auto ranges = parseRangeRequest(value, contentLength);
    if (!ranges) return 0;
    check(!ranges->empty() && ranges->size() <= kMaximumByteRanges);
    for (std::size_t i = 0; i < ranges->size(); ++i) {
        const ByteRange& r = (*ranges)[i];
        check(r.length >= 1 && r.location < contentLength && r.length <= contentLength - r.location);
        if (i > 0) {
            check((*ranges)[i - 1] < r);
            check(ByteRangeOverlap((*ranges)[i - 1], r).length == 0);
        }
    }
    return 0;
}
