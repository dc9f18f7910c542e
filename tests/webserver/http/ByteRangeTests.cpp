/*
 * Checks how byte ranges overlap and sort, and how a Range header becomes a list of them. The
 * parser takes the header and the file's length and gives sorted ranges, or nullopt as soon as one
 * part is unusable: a single bad range drops the whole request. The tests share no state, and the
 * files are only lengths.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "webserver/http/ByteRange.h"

namespace {

using Ranges = std::vector<ByteRange>;

TEST(ByteRange, OverlapIsTheSharedRunAndTouchingSharesNothing) {
    EXPECT_EQ(ByteRangeOverlap({0, 10}, {5, 10}), (ByteRange{5, 5}));
    EXPECT_EQ(ByteRangeOverlap({5, 10}, {0, 10}), (ByteRange{5, 5}));
    // Only the length is checked here, so where an empty overlap of touching ranges lies is left
    // open.
    EXPECT_EQ(ByteRangeOverlap({0, 10}, {10, 5}).length, 0u);
    EXPECT_EQ(ByteRangeOverlap({0, 10}, {20, 5}), (ByteRange{0, 0}));
    EXPECT_EQ(ByteRangeOverlap({0, 100}, {10, 5}), (ByteRange{10, 5}));
}

TEST(ByteRange, OrdersByLocationThenLength) {
    EXPECT_LT((ByteRange{5, 10}), (ByteRange{5, 20}));
    EXPECT_LT((ByteRange{5, 20}), (ByteRange{6, 1}));
    EXPECT_EQ((ByteRange{5, 10} <=> ByteRange{5, 10}), std::strong_ordering::equal);
}

TEST(ByteRange, ParsesRangeHeadersOnAThousandByteFile) {
    struct Case {
        const char* header;
        std::optional<Ranges> ranges;
    };
    // A header names its last byte, while a ByteRange holds a length: "0-99" is {0, 100}, "950-"
    // runs to the end as {950, 50}, and "-100" counts back from 1000 to {900, 100}.
    const Case cases[] = {
        {"bytes=0-99", Ranges{{0, 100}}},
        {"bytes=0-9,20-29", Ranges{{0, 10}, {20, 10}}},
        {"bytes=-100", Ranges{{900, 100}}},
        {"bytes=950-", Ranges{{950, 50}}},
        {"bytes=0-999", Ranges{{0, 1000}}},
        {"bytes=10-19,0-9", Ranges{{0, 10}, {10, 10}}},  // sorted; touching is allowed
        {"Bytes = 0-0 , 999-999", Ranges{{0, 1}, {999, 1}}},
        {"bytes=5", Ranges{{5, 1}}},
        {"bytes=0-99abc", Ranges{{0, 100}}},              // numbers are read leniently
        {"bytes=0-1000", std::nullopt},                   // past the last byte
        {"bytes=-0", std::nullopt},
        {"bytes=-1001", std::nullopt},
        {"bytes=1000-", std::nullopt},
        {"bytes=20-10", std::nullopt},
        {"bytes=0-9,5-14", std::nullopt},                 // overlapping: the whole file
        {"bytes=0-99,50", std::nullopt},
        {"items=0-99", std::nullopt},
        {"0-99", std::nullopt},
        {"bytes=", std::nullopt},
        {"bytes=-", std::nullopt},
        {"bytes=abc-5", std::nullopt},
        {"bytes=0-9,,20-29", std::nullopt},
        {"bytes=--5", std::nullopt},
        {"bytes=0--1", std::nullopt},                     // "-1" wraps to a huge number
        {"bytes=18446744073709551615-", std::nullopt},
        {"bytes=-18446744073709551615", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(parseRangeRequest(c.header, 1000), c.ranges);
    }
    // An empty file has no byte to give, so even its first byte or a suffix is refused.
    EXPECT_EQ(parseRangeRequest("bytes=0-0", 0), std::nullopt);
    EXPECT_EQ(parseRangeRequest("bytes=-5", 0), std::nullopt);
}

TEST(ByteRange, IgnoresHeadersWithMoreThanAHundredRanges) {
    const auto header = [](int count) {
        std::string value = "bytes=";
        // Range i covers bytes i*10 to i*10+4, leaving gaps of five. Nothing overlaps, and even
        // 1500 ranges end at 14994, inside the file, so only the count can cause a refusal.
        for (int i = 0; i < count; ++i) value += (i ? "," : "") + std::to_string(i * 10) + "-" + std::to_string(i * 10 + 4);
        return value;
    };
    const auto hundred = parseRangeRequest(header(100), 1'000'000);
    ASSERT_TRUE(hundred);
    EXPECT_EQ(hundred->size(), 100u);
    EXPECT_EQ(hundred->back(), (ByteRange{990, 5}));
    EXPECT_EQ(parseRangeRequest(header(101), 1'000'000), std::nullopt);
    // A header line's worth of tiny ranges is turned down without being parsed.
    EXPECT_EQ(parseRangeRequest(header(1500), 1'000'000), std::nullopt);
}

}  // namespace
