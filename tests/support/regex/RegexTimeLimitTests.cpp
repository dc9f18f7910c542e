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
