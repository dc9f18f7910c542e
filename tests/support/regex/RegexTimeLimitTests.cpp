#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "support/regex/NSString+StringRegexAdditions.h"
#include "support/regex/RXRegexError.h"

namespace {

// Lazy user part that looks for an "@" to the end of the text from every ":".
const std::string kPattern = R"(\b(https?)://(?:(\S+?)(?::(\S+?))?@)?([a-z]+))";
const RXKeysAndCaptures kKeys = {{"protocol", 1}, {"user", 2}, {"host", 4}};

std::string colons(int count) {
    std::string text = "http://";
    for (int i = 0; i < count; ++i) text += "a:";
    return text;
}

TEST(RegexTimeLimit, AMatchThatRunsOutOfTimeRaisesAndTheLimitEndsWithTheCall) {
    const std::string contrived = colons(600);
    try {
        dictionaryByMatchingRegex(contrived, kPattern, 0, RXRange::whole(), 1, nullptr, kKeys);
        FAIL() << "the match should have run out of time";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), RXICURegexException);
        EXPECT_NE(e.reason().find("U_REGEX_TIME_OUT"), std::string::npos) << e.reason();
    }
    // The compiled pattern is shared: later calls without a limit finish the same work.
    EXPECT_EQ(dictionaryByMatchingRegex(contrived, kPattern, RXRange::whole(), kKeys),
              (Dictionary{{"protocol", "http"}, {"host", "a"}}));
    EXPECT_EQ(stringByMatching(contrived, kPattern, 4), "a");
    // A generous limit does not get in the way of an ordinary match.
    EXPECT_EQ(dictionaryByMatchingRegex("see http://joe:pw@host", kPattern, 0, RXRange::whole(), 100, nullptr, kKeys),
              (Dictionary{{"protocol", "http"}, {"user", "joe"}, {"host", "host"}}));
}

}  // namespace

namespace {

TEST(RegexTimeLimit, AnEnumerationThatRunsOutOfTimeStopsAndSaysSo) {
    // Nested repetition that fails only at the end: every split of the run is tried.
    const std::string pattern = "(a+)+b";
    const std::string subject = "ab aab " + std::string(40, 'a') + " ab";
    std::vector<RXRange> seen;
    const RXRegexMatchBlock collect = [&](std::int64_t, std::span<const std::string>, std::span<const RXRange> ranges,
                                          bool&) { seen.push_back(ranges[0]); };
    NSError error;
    EXPECT_FALSE(enumerateStringsMatchedByRegex(subject, pattern, 0, RXRange::whole(), 1, &error,
                                                RXRegexEnumerationCapturedStringsNotRequired, collect));
    EXPECT_EQ(error.domain(), RXICURegexErrorDomain);
    EXPECT_EQ(error.userInfo().get(RXICURegexErrorNameErrorKey), Value("U_REGEX_TIME_OUT"));
    // What matched before the limit was reached was reported.
    EXPECT_EQ(seen, (std::vector<RXRange>{{0, 2}, {3, 3}}));

    // The limit belonged to that enumeration: the shared pattern runs on unlimited, and a
    // generous limit lets an ordinary enumeration through.
    EXPECT_EQ(componentsMatchedByRegex("ab aab", pattern), (std::vector<std::string>{"ab", "aab"}));
    seen.clear();
    EXPECT_TRUE(enumerateStringsMatchedByRegex("ab aab", pattern, 0, RXRange::whole(), 100, &error, 0, collect));
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
