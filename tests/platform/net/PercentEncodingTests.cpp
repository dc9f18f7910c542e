/*
 * Runs a table of texts through stringByRemovingPercentEncoding, which must give the decoded bytes
 * or std::nullopt for the whole text when an escape is broken or the result is not UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/net/PercentEncoding.h"

namespace {

TEST(PercentEncoding, DecodesEscapesAndRefusesBrokenOnes) {
    struct Case {
        std::string_view text;
        std::optional<std::string> decoded;
    };
    // A plus sign stays a plus. The NUL case needs its length, 3, or the expected string would end
    // after "a".
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a%20b", "a b"},
        {"%2f%2F", "//"},
        {"a+b", "a+b"},
        {"caf%C3%A9", "caf\xc3\xa9"},
        {"100%25", "100%"},
        {"%41%", std::nullopt},
        {"%4", std::nullopt},
        {"%zz", std::nullopt},
        {"%%41", std::nullopt},
        {"%FF", std::nullopt},       // not UTF-8
        {"%C0%AF", std::nullopt},    // overlong "/"
        {"%ED%A0%80", std::nullopt}, // a surrogate
        {"%E2%82", std::nullopt},    // cut short
        {"a%00b", std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(stringByRemovingPercentEncoding(c.text), c.decoded);
    }
}

}  // namespace
