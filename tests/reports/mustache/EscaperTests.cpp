/*
 * Checks the HTML, JavaScript and URL escapers on exact strings first, then inside templates.
 * There an escaper serves either as a filter called in an expression or as a section that rewrites
 * what the variable tags within it render. Double-brace tags escape for HTML as well, so a value
 * can pass through two escapes, and the order of the two shows in the result.
 */
#include <gtest/gtest.h>

#include "MustacheTestSupport.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheHTMLEscapeFilter.h"
#include "reports/mustache/MustacheJavascriptEscaper.h"
#include "reports/mustache/MustacheURLEscapeFilter.h"

TEST(MustacheEscapers, EscapeTheirTables) {
    EXPECT_EQ(Mustache::escapeHTML("a < b & \"c\""), "a &lt; b &amp; &quot;c&quot;");
    EXPECT_EQ(Mustache::escapeHTML("<a href='x'>"), "&lt;a href=&apos;x&apos;&gt;");
    EXPECT_EQ(Mustache::escapeHTML("plain \xC3\xA9"), "plain \xC3\xA9");

    const MustacheJavascriptEscaper js;
    const std::pair<std::string, std::string> javascript[] = {
        {"\n", "\\u000A"},
        {"</script>", "\\u003C/script\\u003E"},
        {"a-b", "a\\u002Db"},
        {"\xE2\x80\xA8|\xE2\x80\xA9", "\\u2028|\\u2029"},
        {"\xC3\xA9", "\xC3\xA9"},
        {std::string("\0\x1F", 2), "\\u0000\\u001F"},
        {"\"&';=\\", "\\u0022\\u0026\\u0027\\u003B\\u003D\\u005C"},
        {"\xE2\x80\xA7", "\xE2\x80\xA7"},
    };
    // U+2027, the neighbour of the two escaped separators, must stay: it differs from U+2028 only
    // in its last byte.
    for (const auto& [input, expected] : javascript) EXPECT_EQ(js.escape(input), expected) << input;

    const MustacheURLEscapeFilter url;
    const std::pair<std::string, std::string> urls[] = {
        {"a b&c=d/e?f", "a%20b%26c%3Dd%2Fe%3Ff"},
        {"\xC3\xA9", "%C3%A9"},
        {"@", "%40"},
        {"\t\n\r\"#$+,:;<>", "%09%0A%0D%22%23%24%2B%2C%3A%3B%3C%3E"},
        {"100%", "100%25"},
        {"safe-._~", "safe-._~"},
    };
    for (const auto& [input, expected] : urls) EXPECT_EQ(url.escape(input), expected) << input;
}

TEST(MustacheEscapers, AsFiltersTheyTakeAnyValue) {
    const MustacheURLEscapeFilter url;
    EXPECT_EQ(url.transformedValue(Value::null()), Value(""));
    EXPECT_EQ(url.transformedValue(Value(3)), Value("3"));
    EXPECT_EQ(render("{{ URL.escape(q) }}", Value::dictionary({{"q", "a b"}})), "a%20b");
    // The filter makes "&lt;" and the tag then escapes its ampersand.
    EXPECT_EQ(render("{{ HTML.escape(q) }}", Value::dictionary({{"q", "<"}})), "&amp;lt;");
}

TEST(MustacheEscapers, AsSectionsTheyEscapeOnlyVariableTags) {
    const Value data = Value::dictionary({{"a", "x y"}, {"b", Value::dictionary({{"c", "1&2"}})}});
    // The literal "-" stays, while c is escaped although it sits in a nested section.
    EXPECT_EQ(render("{{# URL.escape }}{{a}}-{{#b}}{{c}}{{/b}}{{/}}", data), "x%20y-1%262");
    // The JavaScript escape comes before the HTML one; the other way round, "&apos;" would be
    // escaped in turn.
    EXPECT_EQ(render("{{# javascript.escape }}var s = '{{a}}';{{/}}", Value::dictionary({{"a", "it's"}})),
              "var s = 'it\\u0027s';");
    // An escaper in an inverted section renders nothing.
    EXPECT_EQ(render("[{{^ URL.escape }}hidden{{/}}]"), "[]");
}
