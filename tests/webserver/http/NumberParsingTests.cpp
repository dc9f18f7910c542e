/*
 * Pins down how parseString turns header text into 64-bit numbers, once for unsigned and once for
 * signed targets. Each table row gives the text, whether parsing succeeds and the value left in
 * the output, which is checked on failure as well. Both forms skip leading blanks and ignore what
 * follows the digits.
 */
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "webserver/http/NSNumber+NumberParsing.h"

namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

// A minus sign wraps modulo 2^64, so "-1" succeeds with 18446744073709551615. One more than that
// maximum fails but still stores the maximum, so only the return value tells the two apart.
TEST(NumberParsing, UnsignedIsLenientAboutWhatFollowsAndWrapsSigns) {
    struct Case {
        std::optional<std::string_view> text;
        bool ok;
        std::uint64_t value;
    };
    const Case cases[] = {
        {"1000", true, 1000},
        {"  \t42", true, 42},
        {"12abc", true, 12},
        {"+7", true, 7},
        {"-1", true, kU64Max},
        {"18446744073709551615", true, kU64Max},
        {"18446744073709551616", false, kU64Max},
        {"99999999999999999999999", false, kU64Max},
        {"", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
        {" + 5", false, 0},
        {std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? std::string(*c.text) : "(none)");
        // The odd starting value shows that parseString writes its output even when it fails:
        // "abc" must leave 0, not 12345.
        std::uint64_t value = 12345;
        EXPECT_EQ(parseString(c.text, &value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

// An empty optional behaves like text without digits: the call returns false and replaces the 9
// with 0.
TEST(NumberParsing, AnAbsentHeaderIsNoNumber) {
    const std::optional<std::string> absent;
    std::uint64_t value = 9;
    EXPECT_FALSE(parseString(absent, &value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(parseString(std::optional<std::string>("250"), &value));
    EXPECT_EQ(value, 250u);
}

// Overflow fails and stores the limit on the side it crossed: "-9223372036854775809" is one below
// the minimum and leaves the minimum.
TEST(NumberParsing, SignedHoldsTheLimitOnOverflow) {
    struct Case {
        std::string_view text;
        bool ok;
        std::int64_t value;
    };
    const Case cases[] = {
        {"-42", true, -42},
        {" 17 apples", true, 17},
        {"9223372036854775807", true, kI64Max},
        {"-9223372036854775808", true, kI64Min},
        {"9223372036854775808", false, kI64Max},
        {"-9223372036854775809", false, kI64Min},
        {"x1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        std::int64_t value = 12345;
        EXPECT_EQ(parseString(c.text, &value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

}  // namespace
