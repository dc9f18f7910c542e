/*
 * Runs the standard filters, filters made from blocks, the localizer and the number formatter,
 * mostly through templates. render() answers the text or, on failure, a string that begins with
 * "error: ", so both outcomes are compared alike. Filters receive the values of expressions, while
 * the localizer and the formatter also work as sections, acting on what the tags inside produce.
 * The localizer test redirects the main bundle, which the whole process shares, and has to put its
 * path back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "MustacheTestSupport.h"
#include "tests/support/TemporaryDirectory.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNumberFormatter.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheFilter.h"
#include "reports/mustache/MustacheFormatter.h"
#include "reports/mustache/MustacheLocalizer.h"

TEST(MustacheFilters, CaseFiltersTakeTheTextOfAnyValue) {
    const Value data = Value::dictionary({{"n", 12}, {"null", Value::null()}, {"s", "hello wORLD \xC3\xA9t\xC3\xA9"}});
    EXPECT_EQ(render("{{uppercase(n)}}|{{uppercase(null)}}|{{uppercase(missing)}}", data), "12||");
    // Capitalizing also lowers the rest of a word: "wORLD" becomes "World".
    EXPECT_EQ(render("{{capitalized(s)}}", data), "Hello World \xC3\x89t\xC3\xA9");
    EXPECT_EQ(render("{{uppercase(s)}}|{{lowercase(s)}}", data), "HELLO WORLD \xC3\x89T\xC3\x89|hello world \xC3\xA9t\xC3\xA9");
}

TEST(MustacheFilters, BlankAndEmptyJudgeValues) {
    const Value data = Value::dictionary({{"spaces", " \n\t"}, {"empty", ""}, {"list", Value::array()}, {"null", Value::null()},
                                          {"zero", 0}, {"dict", Value::dictionary()}, {"word", "x"},
                                          {"full", Value::array({1})}});
    // The pairs read isBlank/isEmpty. Only white space sets the two apart, being blank but not
    // empty. An empty list is both, while zero and an empty dictionary are neither.
    const std::pair<const char*, const char*> cases[] = {
        {"spaces", "1/0"}, {"empty", "1/1"}, {"list", "1/1"}, {"null", "1/1"}, {"missing", "1/1"},
        {"zero", "0/0"},   {"dict", "0/0"},  {"word", "0/0"}, {"full", "0/0"},
    };
    for (const auto& [key, expected] : cases) {
        // Each filter opens a normal and an inverted section, so exactly one digit must appear;
        // none or two would mean that the sections disagree.
        const std::string text = std::string("{{#isBlank(") + key + ")}}1{{/}}{{^isBlank(" + key + ")}}0{{/}}/{{#isEmpty(" +
                                 key + ")}}1{{/}}{{^isEmpty(" + key + ")}}0{{/}}";
        EXPECT_EQ(render(text, data), expected) << key;
    }
}

TEST(MustacheFilters, AVariadicFilterIsCalledOnceWithEveryArgument) {
    std::vector<std::vector<Value>> calls;
    // The block holds calls by reference, so the vector has to outlive the filter. The missing
    // argument arrives as null and keeps its place, which the "-" makes visible.
    auto join = MustacheFilter::variadicFilterWithBlock([&calls](const std::vector<Value>& arguments) {
        calls.push_back(arguments);
        std::string text;
        for (const Value& argument : arguments) text += argument.isNull() ? "-" : argument.stringValue();
        return Value(text);
    });
    const Value data = Value::dictionary({{"f", Value(join)}, {"a", "1"}, {"b", 2}});
    EXPECT_EQ(render("{{f(a, missing, b)}}", data), "1-2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<Value>{Value("1"), Value::null(), Value(2)}));

    // A one-argument filter given two arguments needs its result to be a filter.
    auto single = MustacheFilter::filterWithBlock([](const Value& v) { return v; });
    // Here f(a, b) means f(a) applied to b. The filter hands back "1", which is no filter, so the
    // render fails and names that value at the end.
    EXPECT_EQ(render("{{f(a, b)}}", Value::dictionary({{"f", Value(single)}, {"a", "1"}, {"b", 2}})),
              "error: Object does not conform to MustacheFilter protocol in tag `{{f(a, b)}}` at line 1: 1");
    // A null block is refused on creation, not at the first call.
    EXPECT_THROW(MustacheFilter::filterWithBlock(nullptr), NSException);
}

TEST(MustacheFilters, ARenderedObjectHidesAStandardFilter) {
    EXPECT_EQ(render("{{uppercase}}", Value::dictionary({{"uppercase", "mine"}})), "mine");
    // The data has no such name, so the filter itself opens the section: the content renders once
    // and "y" is not upper-cased.
    EXPECT_EQ(render("{{#uppercase}}{{x}}{{/uppercase}}", Value::dictionary({{"x", "y"}})), "y");
}

TEST(MustacheLocalizer, FormatsTranslatedTextsWithoutReadingMissingValues) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"%@ and %@", {"a", "b"}},
        {"%2$@ then %1$@", {"a", "b"}},
        {"%@ %@ %@", {"a"}},
        {"100%% %d %s %n %@", {"a"}},
        {"trailing %", {}},
        {"%0$@ %x$@", {"a"}},
    };
    // Matched to the cases by index. Positions count from 1, so "%0$@" stays as written; a
    // placeholder without an argument gives nothing. Other specifiers stay too and use up no
    // argument: after %d, %s and %n, "%@" still gets "a".
    const char* expected[] = {"a and b", "b then a", "a  ", "100% %d %s %n a", "trailing %", "%0$@ %x$@"};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(MustacheLocalizer::stringWithFormat(cases[i].first, cases[i].second), expected[i]) << cases[i].first;
    std::vector<std::string> many;
    std::string format;
    for (int i = 0; i < 12; ++i) {
        many.push_back(std::to_string(i));
        format += "%@,";
    }
    EXPECT_EQ(MustacheLocalizer::stringWithFormat(format, many), "0,1,2,3,4,5,6,7,8,9,10,11,");
}

TEST(MustacheLocalizer, LocalizesSectionsThroughANamedTable) {
    TemporaryDirectory folder;
    std::filesystem::create_directories(folder.path() / "Strings");
    std::ofstream(folder.path() / "Strings/Report.json")
        << R"({"Hello %@, you have %@ items": "%2$@ items for %1$@", "100%% of %@": "all of %@ %d %s", "Title": "Titre"})";
    // Left in place, the new path would send later lookups in this process to this test's folder.
    NSBundle& bundle = NSBundle::mainBundle();
    const std::string saved = bundle.resourcePath();
    bundle.setResourcePath(folder.string());

    // With a null bundle the table is read from the main one, as Strings/Report.json under its
    // resource path.
    auto localizer = std::make_shared<MustacheLocalizer>(nullptr, std::string("Report"));
    const Value data = Value::dictionary({{"t", Value(localizer)}, {"name", "<Ada>"}, {"count", 3},
                                          {"list", Value::array({Value::dictionary({{"v", "x"}})})}});
    // The section's text becomes the key, with "%@" for each tag's output: "Hello %@, you have %@
    // items". The translation then puts the second argument, 3, first.
    EXPECT_EQ(render("{{#t}}Hello {{name}}, you have {{count}} items{{/t}}", data), "3 items for &lt;Ada&gt;");
    // A literal percent sign is doubled in the key, giving "100%% of %@", and the output of a tag
    // in the nested section counts as an argument.
    EXPECT_EQ(render("{{#t}}100% of {{#list}}{{v}}{{/list}}{{/t}}", data), "all of x %d %s");
    // A section without tags is looked up with its percent sign single, and text without a
    // translation stays as it is.
    EXPECT_EQ(render("{{#t}}Title{{/t}}|{{#t}}50% off{{/t}}|{{t(title)}}", Value::dictionary({{"t", Value(localizer)}, {"title", "Title"}})),
              "Titre|50% off|Titre");
    std::string many = "{{#t}}";
    for (int i = 0; i < 12; ++i) many += "{{count}}";
    EXPECT_EQ(render(many + "{{/t}}", data), "333333333333");
    EXPECT_EQ(render("[{{localize(null)}}]", Value::dictionary({{"null", Value::null()}})), "[]");
    bundle.setResourcePath(saved);
}

TEST(MustacheFormatter, FormatsWhatItCanInsideItsSection) {
    NSNumberFormatter percent;
    // A fixed locale keeps "50%" independent of the machine's settings.
    percent.setLocale(NSLocale("en_US_POSIX"));
    percent.setNumberStyle(NSNumberFormatterStyle::PercentStyle);
    const Value data = Value::dictionary({{"percent", Value(MustacheFormatter::formatterWithNumberFormatter(percent))},
                                          {"ratio", 0.5}, {"label", "done"}});
    // The label is no number and passes through unchanged. The formatter counts as true, so its
    // inverted section renders nothing.
    EXPECT_EQ(render("{{#percent}}{{ratio}} {{label}}{{/percent}}|{{percent(ratio)}}|{{^percent}}x{{/percent}}", data),
              "50% done|50%|");
}
