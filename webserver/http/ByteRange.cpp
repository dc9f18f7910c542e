/*
 * Reads a "Range" header in stages: the unit is checked, the items are counted, each is turned
 * into a location and length by parseItem, and the sorted result is checked for overlaps. A single
 * failure at any stage drops the whole header.
 */
#include "webserver/http/ByteRange.h"

#include <algorithm>

#include "webserver/http/HTTPFieldText.h"
#include "webserver/http/NSNumber+NumberParsing.h"

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// For 1000 bytes, "5" gives {5, 1}, "0-499" gives {0, 500}, "990-" gives {990, 10} and "-200"
// gives {800, 200}. An empty resource satisfies no item.
std::optional<ByteRange> parseItem(std::string_view item, std::uint64_t contentLength) {
    const std::size_t dash = item.find('-');
    if (dash == std::string_view::npos) {
        std::uint64_t n = 0;
        if (!parseString(item, &n) || n >= contentLength) return std::nullopt;
        return ByteRange{n, 1};
    }
    const std::string_view before = trim(item.substr(0, dash));
    const std::string_view after = trim(item.substr(dash + 1));
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (!before.empty() && !after.empty()) {
        if (!parseString(before, &first) || !parseString(after, &last)) return std::nullopt;
        // An end past the last byte is refused, not shortened. With both checks passed, the length
        // below cannot wrap.
        if (last < first || last >= contentLength) return std::nullopt;
        return ByteRange{first, last - first + 1};
    }
    if (!before.empty()) {
        if (!parseString(before, &first) || first >= contentLength) return std::nullopt;
        return ByteRange{first, contentLength - first};
    }
    if (!after.empty()) {
        // Refuses "-0", which would be an empty range, and a suffix longer than the resource,
        // which would make the subtraction wrap.
        if (!parseString(after, &last) || last < 1 || last > contentLength) return std::nullopt;
        return ByteRange{contentLength - last, last};
    }
    return std::nullopt;
}

}  // namespace

ByteRange ByteRangeOverlap(ByteRange a, ByteRange b) {
    // Without this, ranges lying apart would make the subtraction below wrap. {0, 5} and {5, 5}
    // only touch, pass on and give {5, 0}.
    if (a.end() < b.location || b.end() < a.location) return {0, 0};
    const std::uint64_t location = std::max(a.location, b.location);
    return {location, std::min(a.end(), b.end()) - location};
}

std::optional<std::vector<ByteRange>> parseRangeRequest(std::string_view value, std::uint64_t contentLength) {
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    if (!equalsIgnoringCase(trim(value.substr(0, equals)), "bytes")) return std::nullopt;
    const std::string_view list = trim(value.substr(equals + 1));
    if (list.empty()) return std::nullopt;
    // Counted before anything is parsed, so a flood of items costs one pass.
    if (static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1 > kMaximumByteRanges) {
        return std::nullopt;
    }

    std::vector<ByteRange> ranges;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view item = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        const auto range = parseItem(item, contentLength);
        if (!range) return std::nullopt;
        ranges.push_back(*range);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }

    std::sort(ranges.begin(), ranges.end());
    // Sorted by location, a range overlaps an earlier one exactly when it begins before the
    // furthest end seen so far (every range holds at least one byte).
    std::uint64_t furthestEnd = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // "0-99,50-59" fails because 50 < 100; "0-4,5-9" passes because 5 is not below 5.
        if (i > 0 && ranges[i].location < furthestEnd) return std::nullopt;
        furthestEnd = std::max(furthestEnd, ranges[i].end());
    }
    return ranges;
}
