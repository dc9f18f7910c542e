/*
 * Pins down what the string regex functions return for matches, captures, splits and dictionaries,
 * and how they fail. A pattern that does not compile gives an empty result and fills an error if
 * one is passed; a bad range or capture number raises an exception; a pattern that matches nowhere
 * is an ordinary empty answer. Exceptions are checked through a helper that turns whatever was
 * raised into a pair of strings. Ranges count UTF-16 units, not bytes or characters.
 */
#include <gtest/gtest.h>
#include <unicode/utypes.h>

#include "platform/foundation/NSException.h"
#include "support/regex/NSString+StringRegexAdditions.h"

namespace {

// The reason and name of what the call raises; empty when it raises nothing.
template <class F>
std::pair<std::string, std::string> raised(F&& call) {
    // Only NSException is turned into a result; an exception of another type passes through and
    // fails the test.
    try {
        call();
    } catch (const NSException& e) {
        // The name comes first and the reason second, which the bindings and the uses of .first
        // and .second below rely on.
        return {e.name(), e.reason()};
    }
    return {};
}

TEST(RegexMatching, UrlSplitterOperationsFindMatchesAndCaptures) {
    const std::string url = "https://example.org:8443/api/Bridge";
    // Capture 1 is the scheme, 2 the host, 3 the port without its colon and 4 the path. The colon
    // sits in a group that does not capture, so the port keeps number 3 whether or not it is
    // present.
    const std::string pattern = "^(https?)://([^:/]+)(?::(\\d+))?(/.*)?$";
    EXPECT_TRUE(isMatchedByRegex(url, pattern));
    EXPECT_FALSE(isMatchedByRegex("ftp://x", pattern));
    EXPECT_EQ(stringByMatching(url, pattern, 1), "https");
    EXPECT_EQ(stringByMatching(url, pattern, 2), "example.org");
    EXPECT_EQ(stringByMatching(url, pattern, 3), "8443");
    EXPECT_EQ(stringByMatching(url, pattern, 4), "/api/Bridge");
    // A capture that took no part gives nothing; one that matched empty text gives "".
    EXPECT_EQ(stringByMatching("http://host", pattern, 3), std::nullopt);
    EXPECT_EQ(stringByMatching("ab", "a(x*)b", 1), "");
    // No match at all gives the same empty optional as a capture that took no part, so the result
    // alone cannot tell the two apart.
    EXPECT_EQ(stringByMatching("abc", "z"), std::nullopt);
}

TEST(RegexMatching, PatternsThatDoNotCompileGiveEmptyResultsWithoutRaising) {
    const std::string bad = "a(b";
    EXPECT_FALSE(isMatchedByRegex("ab", bad));
    // Captures 5 here and 9 below do not exist in any reading of this pattern, yet nothing is
    // raised: the failure to compile wins over the check of the capture number.
    EXPECT_EQ(stringByMatching("ab", bad, 5), std::nullopt);
    EXPECT_EQ(rangeOfRegex("ab", bad, 9), RXRange::none());
    EXPECT_EQ(componentsSeparatedByRegex("a,b", bad), std::nullopt);
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex("ab", bad, "x"), std::nullopt);
    // -1 keeps a broken pattern apart from a valid one without captures, whose count is 0.
    EXPECT_EQ(captureCountForRegex(bad), -1);
    EXPECT_FALSE(isRegexValid(bad));
    bool called = false;
    EXPECT_FALSE(enumerateStringsMatchedByRegex("ab", bad, [&](auto, auto, auto, bool&) { called = true; }));
    EXPECT_FALSE(called);
}

TEST(RegexMatching, CompileErrorTellsWhereThePatternWentWrong) {
    NSError error;
    EXPECT_FALSE(isMatchedByRegex("subject", "ab(cd", 0, RXRange::whole(), &error));
    EXPECT_EQ(error.domain(), "RXICURegexErrorDomain");
    EXPECT_EQ(error.code(), U_REGEX_MISMATCHED_PAREN);
    const Dictionary& info = error.userInfo();
    EXPECT_EQ(info.get("RXICURegexRegex").asString(), "ab(cd");
    EXPECT_EQ(info.get("RXICURegexErrorName").asString(), "U_REGEX_MISMATCHED_PAREN");
    EXPECT_EQ(info.get("RXICURegexLine").intValue(), 1);
    // The offset is where the parser gave up: 5 is the length of the pattern, since the closing
    // parenthesis was still missing at its end. The reason below puts its marker at the same
    // place.
    EXPECT_EQ(info.get("RXICURegexOffset").intValue(), 5);
    EXPECT_EQ(info.get(NSLocalizedDescriptionKey).asString(), "There was an error compiling the regular expression.");
    EXPECT_EQ(info.get(NSLocalizedFailureReasonErrorKey).asString(),
              "The error U_REGEX_MISMATCHED_PAREN occurred at line 1, column 5: ab(cd<<HERE>>");

    // A later successful call empties the slot.
    EXPECT_TRUE(isMatchedByRegex("abcd", "b", 0, RXRange::whole(), &error));
    EXPECT_TRUE(error.domain().empty());
    // The count comes from the pattern alone, so an optional group counts too.
    EXPECT_EQ(captureCountForRegex("(a)(b)?", 0, &error), 2);
}

TEST(RegexMatching, RangesAreCheckedInUtf16UnitsAndRaiseWithTheMethodPrefix) {
    // "a😀b": the emoji is two UTF-16 units, so the subject is 4 units long.
    const std::string subject = "a\U0001F600b";
    EXPECT_EQ(rangeOfRegex(subject, "b"), (RXRange{3, 1}));
    EXPECT_EQ(rangeOfRegex(subject, "\U0001F600"), (RXRange{1, 2}));
    // WholeLength stands for the whole subject when the location is 0; the table below shows it
    // raising from location 1.
    EXPECT_EQ(rangeOfRegex(subject, "b", RXRange{0, RXRange::WholeLength}), (RXRange{3, 1}));
    EXPECT_EQ(rangeOfRegex(subject, ".", RXRange{3, 1}), (RXRange{3, 1}));
    // Units 1 to 3 hold the emoji's two halves and the b, so the text comes back with the emoji
    // intact.
    EXPECT_EQ(stringByMatching(subject, ".+", RXRange{1, 3}), "\U0001F600b");
    EXPECT_TRUE(isMatchedByRegex(subject, "b", RXRange{0, 4}));

    struct Case {
        RXRange range;
        bool raises;
    };
    // The end of the subject, 4, is a valid place for an empty range, but 5 is not. {3, 2} starts
    // inside and still raises, because 3 + 2 = 5 goes past the end.
    const std::vector<Case> cases = {
        {{0, 4}, false}, {{4, 0}, false}, {{0, 5}, true}, {{5, 0}, true}, {{1, RXRange::WholeLength}, true},
        {{3, 2}, true},  {{RXRange::NotFound, 0}, true},
    };
    for (const Case& c : cases) {
        // The pattern matches nowhere in the subject, so an accepted range simply gives false and
        // only the range check can raise.
        const auto [name, reason] = raised([&] { isMatchedByRegex(subject, "x", c.range); });
        if (c.raises) {
            EXPECT_EQ(name, NSRangeException) << c.range.location << "," << c.range.length;
            EXPECT_EQ(reason, "*** -[NSString isMatchedByRegex:inRange:]: Range or index out of bounds.");
        } else {
            EXPECT_EQ(name, "") << c.range.location << "," << c.range.length;
        }
    }
    // The empty subject is an empty text: only patterns that match nothing at all match it.
    EXPECT_EQ(rangeOfRegex("", "x*", RXRange{0, 0}), (RXRange{0, 0}));
    EXPECT_FALSE(isMatchedByRegex("", "x", RXRange{0, 0}));
}

TEST(RegexMatching, CaptureNumbersBeyondThePatternRaise) {
    // One group makes 0 (the whole match) and 1 the valid numbers. The call raises although the
    // pattern matches.
    const auto [name, reason] = raised([] { rangeOfRegex("ab", "(a)b", 2); });
    EXPECT_EQ(name, NSInvalidArgumentException);
    EXPECT_EQ(reason, "*** -[NSString rangeOfRegex:capture:]: The capture argument is not valid.");
    EXPECT_EQ(raised([] { stringByMatching("ab", "(a)b", -1); }).second,
              "*** -[NSString stringByMatching:capture:]: The capture argument is not valid.");
    // Without groups only capture 0 is left, so 1 is already too high.
    EXPECT_EQ(raised([] { componentsMatchedByRegex("ab", "a", 1); }).first, NSInvalidArgumentException);
    // The message gives the capture number first and then the position of its pair in the list;
    // both happen to be 2 here.
    EXPECT_EQ(raised([] { dictionaryByMatchingRegex("ab", "(a)", {{"first", 1}, {"second", 2}}); }).second,
              "*** -[NSString dictionaryByMatchingRegex:withKeysAndCaptures:]: The capture argument 2 (capture 2 of 2) "
              "for key 'second' is not valid.");
}

TEST(RegexMatching, ComponentsBetweenMatches) {
    using Strings = std::vector<std::string>;
    struct Case {
        std::string subject;
        std::string pattern;
        Strings expected;
    };
    // Empty components are kept at the start and between separators, but dropped at the end:
    // "a,b,," gives two components, not four.
    const std::vector<Case> cases = {
        {"a,b,,", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        // Each separator's captures follow the component before it.
        {"a1b22c", "(\\d)(\\d)?", {"a", "1", "", "b", "2", "2", "c"}},
        // An empty match at the start or right after a separator is passed over.
        {"abc", "x*", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(componentsSeparatedByRegex(c.subject, c.pattern), c.expected) << c.subject << " / " << c.pattern;
    }
    // Units 2 to 4 are "b,c"; the text outside the range is not returned as a component.
    EXPECT_EQ(componentsSeparatedByRegex("a,b,c,d", ",", RXRange{2, 3}), (Strings{"b", "c"}));
}

TEST(RegexMatching, MatchedTextsCapturesAndDictionaries) {
    using Strings = std::vector<std::string>;
    const std::string subject = "k1=v1; k2=; k3";
    // The value has three states here: present in k1=v1, matched but empty in k2=, and absent in
    // k3, where the whole optional group is skipped.
    const std::string pattern = "(\\w+)(?:=(\\w*))?";
    EXPECT_EQ(componentsMatchedByRegex(subject, pattern), (Strings{"k1=v1", "k2=", "k3"}));
    // A capture that took no part gives an empty string in a list.
    EXPECT_EQ(componentsMatchedByRegex("k1=v1; k3", pattern, 2), (Strings{"v1", ""}));
    // Captures of the first match only, with the whole match at index 0; the later matches need
    // the array form below.
    EXPECT_EQ(captureComponentsMatchedByRegex(subject, pattern), (Strings{"k1=v1", "k1", "v1"}));
    EXPECT_EQ(arrayOfCaptureComponentsMatchedByRegex("k1=v1; k3", pattern),
              (std::vector<Strings>{{"k1=v1", "k1", "v1"}, {"k3", "k3", ""}}));

    const auto dictionaries = arrayOfDictionariesByMatchingRegex("k1=v1; k2=; k3", "(\\w+)(?:=(\\w*))?",
                                                                 {{"value", 2}, {"key", 1}});
    ASSERT_TRUE(dictionaries);
    ASSERT_EQ(dictionaries->size(), 3u);
    EXPECT_EQ((*dictionaries)[0], (Dictionary{{"value", "v1"}, {"key", "k1"}}));
    // Matched empty text gives ""; no part in the match leaves the key out.
    EXPECT_EQ((*dictionaries)[1], (Dictionary{{"value", ""}, {"key", "k2"}}));
    EXPECT_EQ((*dictionaries)[2], (Dictionary{{"key", "k3"}}));
    // A valid pattern without a match gives an empty dictionary, not an empty optional.
    EXPECT_EQ(dictionaryByMatchingRegex("no match here", "\\d+", {{"n", 0}}), Dictionary{});
    // Here keys and captures come as two parallel lists, paired by position: name with 1 and
    // number with 2.
    EXPECT_EQ(dictionaryByMatchingRegex("x=1", "(\\w)=(\\d)", 0, RXRange::whole(), nullptr, {"name", "number"}, {1, 2}),
              (Dictionary{{"name", "x"}, {"number", "1"}}));
}

// The keys and captures as a first key and the arguments that followed it: its capture, then
// key, capture, ... up to a nil key.
TEST(RegexMatching, AFirstKeyAndItsArgumentsNameTheCaptures) {
    const std::string pattern = "(\\w+)=(\\d+)";
    // The leading 2 belongs to the first key, which is passed separately. The nil Value() stands
    // where a key is due and ends the list, so the pair after it is never read.
    const RXArgumentList arguments({Value(2), Value("name"), Value(1), Value(), Value("ignored"), Value(0)});
    EXPECT_EQ(dictionaryByMatchingRegex("a=1 b=2", pattern, 0, RXRange::whole(), nullptr, "number", arguments),
              (Dictionary{{"number", "1"}, {"name", "a"}}));
    // Units 4 to 6 are "b=2", so the first match of the subject stays out.
    EXPECT_EQ(arrayOfDictionariesByMatchingRegex("a=1 b=2", pattern, 0, RXRange{4, 3}, nullptr, "number", arguments),
              (std::vector<Dictionary>{{{"number", "2"}, {"name", "b"}}}));
    // The first key alone, with its capture.
    EXPECT_EQ(dictionaryByMatchingRegex("a=1", pattern, 0, RXRange::whole(), nullptr, "all", RXArgumentList({Value(0)})),
              (Dictionary{{"all", "a=1"}}));
    // A capture the pattern does not have is named with its key.
    const auto [name, reason] = raised([&] {
        // The first key counts as pair 1, which makes 'third' the second of two.
        dictionaryByMatchingRegex("a=1", pattern, 0, RXRange::whole(), nullptr, "number",
                                  RXArgumentList({Value(2), Value("third"), Value(3)}));
    });
    EXPECT_EQ(name, NSInvalidArgumentException);
    EXPECT_EQ(reason, "*** -[NSString dictionaryByMatchingRegex:options:range:error:withFirstKey:arguments:]: The capture "
                      "argument 3 (capture 2 of 2) for key 'third' is not valid.");
    // At most 62 pairs are gathered; a key without its capture ends the list.
    Array many{Value(0)};
    // Together with key0 this offers 70 pairs, 8 more than are gathered. The captures cycle
    // through 0, 1 and 2.
    for (int i = 1; i < 70; ++i) many.insert(many.end(), {Value("key" + std::to_string(i)), Value(i % 3)});
    EXPECT_EQ(rx_collectKeysAndCaptures("key0", RXArgumentList(many)).size(), 62u);
    // key1 has no capture after it and is left out, while the complete pair before it stays.
    EXPECT_EQ(rx_collectKeysAndCaptures("key0", RXArgumentList({Value(1), Value("key1")})),
              (RXKeysAndCaptures{{"key0", 1}}));
}

}  // namespace
