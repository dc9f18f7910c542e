/*
 * Runs regex replacement and enumeration through the string functions and compares their results
 * with literal strings, counts and ranges. Template replacements come first, then replacements
 * whose text a block supplies, then enumerations that only report matches. The blocks write what
 * they are given into local variables, which are checked once the call returns. Subjects with an
 * emoji show that ranges count UTF-16 units although the strings hold UTF-8. Failures come back in
 * two ways: as an NSException, or as -1 from an in-place call whose pattern does not compile.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "support/regex/NSMutableString+StringRegexAdditions.h"
#include "support/regex/NSString+StringRegexAdditions.h"

namespace {

// Each row runs as one plain template replacement, and a failure prints its subject and pattern.
// The call with a range at the end starts at offset 3 of "a1 b2 c3" and takes two units, "b2", so
// the answer is "b#" without the text on either side.
TEST(RegexReplacement, TemplatesInsertCapturesAndEscapedDollars) {
    struct Case {
        std::string subject, pattern, replacement, expected;
    };
    // A pattern that can match nothing matches at every character boundary, the end included: "x*"
    // in "abc" matches at 0, 1, 2 and 3, hence four dashes. The emoji row shows that such a match
    // steps over both halves of a surrogate pair and never lands between them. An empty subject
    // still has one empty match, so it yields "!".
    const std::vector<Case> cases = {
        {"left-right", "(\\w+)-(\\w+)", "$2 $1", "right left"},
        {"price 5", "(\\d+)", "\\$$1", "price $5"},
        {"abc", "x*", "-", "-a-b-c-"},
        {"a\U0001F600b", "x?", ".", ".a.\U0001F600.b."},
        {"no match", "\\d", "#", "no match"},
        {"", "x*", "!", "!"},
        // Much longer than the first estimate of the result: the one retry finishes it.
        {"aaaa", "a", std::string(100, 'z'), std::string(400, 'z')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stringByReplacingOccurrencesOfRegex(c.subject, c.pattern, c.replacement), c.expected)
            << c.subject << " / " << c.pattern;
    }
    // Only the range's text comes back.
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex("a1 b2 c3", "\\d", "#", RXRange{3, 2}), "b#");
}

// The pattern has one group, so "$7" names a group that does not exist. The pattern itself
// compiles; the error arises from the template and still raises.
TEST(RegexReplacement, BadTemplatesRaiseTheIcuException) {
    try {
        stringByReplacingOccurrencesOfRegex("ab", "(a)", "$7");
        // Reached only if the call returns, since a missing exception would otherwise let the test
        // pass without checking anything.
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        // The name and the user info key are spelled out as text, so a change to either string
        // fails here even if the code's constants change with it.
        EXPECT_EQ(e.name(), "RXICURegexException");
        EXPECT_EQ(e.reason(), "*** -[NSString stringByReplacingOccurrencesOfRegex:withString:]: ICU regular expression "
                              "error #8, U_INDEX_OUTOFBOUNDS_ERROR.");
        EXPECT_EQ(e.userInfo().get("RXICURegexRegex").asString(), "(a)");
    }
}

// The text carries over from step to step, so each expectation depends on the replacements before
// it. A count of 0 means the pattern ran and found nothing.
TEST(RegexReplacement, InPlaceFormsChangeTheReceiverAndCountMatches) {
    std::string text = "one 1 two 2";
    // "$0" stands for the whole match, so each digit is put back inside the brackets.
    EXPECT_EQ(replaceOccurrencesOfRegex(text, "\\d", "<$0>"), 2);
    EXPECT_EQ(text, "one <1> two <2>");
    // The seven units from 0 are "one <1>", so the 2 further on is out of reach. Unlike the form
    // that returns a string, the in-place form keeps the text outside the range.
    EXPECT_EQ(replaceOccurrencesOfRegex(text, "\\d", "x", RXRange{0, 7}), 1);
    EXPECT_EQ(text, "one <x> two <2>");
    EXPECT_EQ(replaceOccurrencesOfRegex(text, "z", "y"), 0);
    EXPECT_EQ(text, "one <x> two <2>");
    // The open parenthesis does not compile. The answer is -1 rather than an exception, which
    // keeps it apart from the 0 of a pattern that matched nothing.
    EXPECT_EQ(replaceOccurrencesOfRegex(text, "(", "y"), -1);

    // Each emoji is four bytes but two UTF-16 units, so a match offset used as a byte offset would
    // cut into the first one.
    std::string emoji = "\U0001F600 and \U0001F600";
    EXPECT_EQ(replaceOccurrencesOfRegex(emoji, "and", [](auto, auto, auto, bool&) -> std::optional<std::string> {
                  return "&";
              }),
              1);
    EXPECT_EQ(emoji, "\U0001F600 & \U0001F600");
    std::string ranged = "a1b2c3";
    // The range covers "b2c3". Its two digits are replaced by an empty string, and the 1 before
    // the range stays.
    EXPECT_EQ(replaceOccurrencesOfRegex(ranged, "\\d", 0, RXRange{2, 4}, nullptr, 0,
                                        [](auto, auto, auto, bool&) -> std::optional<std::string> { return ""; }),
              2);
    EXPECT_EQ(ranged, "a1bc");
    // A whole length is in bounds only from location 0.
    EXPECT_THROW(replaceOccurrencesOfRegex(ranged, "\\d", 0, RXRange{2, RXRange::WholeLength}, nullptr, 0,
                                           [](auto, auto, auto, bool&) -> std::optional<std::string> { return ""; }),
                 NSException);
}

// An empty optional removes the match, just as an empty string does. The pattern takes the spaces
// before DROP as well, so "keep DROP keep DROP" loses " DROP" twice and leaves "keep keep" with a
// single space.
TEST(RegexReplacement, BlockAnsweringNothingDeletesTheMatch) {
    const auto replaced = stringByReplacingOccurrencesOfRegex(
        "keep DROP keep DROP", "\\s*DROP", [](std::int64_t, std::span<const std::string>, std::span<const RXRange>,
                                                bool&) -> std::optional<std::string> { return std::nullopt; });
    EXPECT_EQ(replaced, "keep keep");
}

TEST(RegexEnumeration, BlocksSeeEveryMatchWithItsCapturesAndRanges) {
    std::vector<std::vector<std::string>> strings;
    std::vector<RXRange> ranges;
    EXPECT_TRUE(enumerateStringsMatchedByRegex("x=1, \U0001F600=22", "(\\S+)=(\\d+)",
                                               [&](std::int64_t count, std::span<const std::string> s,
                                                   std::span<const RXRange> r, bool&) {
                                                   // The count is the whole match plus the two groups,
                                                   // not the number of matches.
                                                   EXPECT_EQ(count, 3);
                                                   // A span only views its elements, so whatever is
                                                   // needed after the block returns is copied out.
                                                   strings.emplace_back(s.begin(), s.end());
                                                   ranges.push_back(r[0]);
                                               }));
    EXPECT_EQ(strings, (std::vector<std::vector<std::string>>{{"x=1", "x", "1"}, {"\U0001F600=22", "\U0001F600", "22"}}));
    // The second match starts after "x=1, ", at 5, and is five units long: two for the emoji, one
    // for "=" and two for the digits.
    EXPECT_EQ(ranges, (std::vector<RXRange>{{0, 3}, {5, 5}}));

    // Components arrive as componentsSeparatedByRegex gives them.
    for (const std::string subject : {"a,b,,", ",a", "a,,b", "abc", ""}) {
        std::vector<std::string> seen;
        EXPECT_TRUE(enumerateStringsSeparatedByRegex(subject, ",", [&](auto, std::span<const std::string> s, auto, bool&) {
            seen.push_back(s[0]);
        }));
        // The expected value is the other function's answer, so this holds the two to the same
        // treatment of empty components at the start, middle and end, whatever that treatment is.
        EXPECT_EQ(seen, componentsSeparatedByRegex(subject, ",")) << subject;
    }
}

// Setting the flag does not cancel the match in hand: its "#" still goes in, and the rest, "b2c3",
// is copied unchanged.
TEST(RegexEnumeration, StopFlagEndsAfterTheCurrentMatch) {
    int calls = 0;
    const auto replaced = stringByReplacingOccurrencesOfRegex(
        "a1b2c3", "\\d", [&](auto, auto, auto, bool& stop) -> std::optional<std::string> {
            ++calls;
            stop = true;
            return "#";
        });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(replaced, "a#b2c3");
}

TEST(RegexEnumeration, OptionsDecideWhatTheBlockGets) {
    // Starts true so that a block that never runs fails the check below.
    bool sawStrings = true;
    EXPECT_TRUE(enumerateStringsMatchedByRegex("a b", "\\w", 0, RXRange::whole(), nullptr,
                                               RXRegexEnumerationCapturedStringsNotRequired,
                                               [&](auto, std::span<const std::string> s, auto, bool&) {
                                                   sawStrings = !s.empty();
                                               }));
    EXPECT_FALSE(sawStrings);

    std::vector<std::string> borrowed;
    NSError error;
    EXPECT_TRUE(enumerateStringsMatchedByRegex("ab cd", "\\w+", 0, RXRange::whole(), &error,
                                               RXRegexEnumerationBorrowedCapturedStrings,
                                               [&](auto, std::span<const std::string> s, auto, bool&) {
                                                   borrowed.push_back(s[0]);
                                               }));
    EXPECT_EQ(borrowed, (std::vector<std::string>{"ab", "cd"}));
    // A successful enumeration leaves the error's domain empty.
    EXPECT_TRUE(error.domain().empty());

    // The first entry joins two options that exclude each other, and the second concerns
    // replacement strings, which a plain enumeration does not have.
    const std::vector<RXRegexEnumerationOptions> invalid = {
        RXRegexEnumerationCapturedStringsNotRequired | RXRegexEnumerationBorrowedCapturedStrings,
        RXRegexEnumerationReplacementStringOwned, 0x1};
    for (RXRegexEnumerationOptions options : invalid) {
        try {
            // The error argument is null here, and bad options raise an exception instead of
            // returning false.
            enumerateStringsMatchedByRegex("a", "a", 0, RXRange::whole(), nullptr, options, [](auto, auto, auto, bool&) {});
            ADD_FAILURE() << options;
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), NSInvalidArgumentException);
            EXPECT_EQ(e.reason(), "*** -[NSString enumerateStringsMatchedByRegex:options:inRange:error:"
                                  "enumerationOptions:usingBlock:]: The RXRegexEnumerationOptions argument is not valid.");
        }
    }
}

// The inner match runs while the outer enumeration is still under way, with another pattern and
// another subject. The outer call must neither shut it out nor lose its own place, or "34" would
// not follow "12".
TEST(RegexEnumeration, BlocksMayUseTheLayerThemselves) {
    std::vector<std::string> inner;
    EXPECT_TRUE(enumerateStringsMatchedByRegex("ab12 cd34", "\\w+", [&](auto, std::span<const std::string> s, auto, bool&) {
        // A "?" in the list would show that the inner match found nothing.
        inner.push_back(stringByMatching(s[0], "\\d+").value_or("?"));
    }));
    EXPECT_EQ(inner, (std::vector<std::string>{"12", "34"}));
}

}  // namespace
