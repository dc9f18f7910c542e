/*
 * Parses expressions and compares the resulting trees, written back as short text, with the shapes
 * expected, then compares and evaluates the trees themselves. Dots build scoped expressions nested
 * to the left, and parentheses build filtered ones. Several arguments become a chain of calls in
 * which all but the last are marked as curried. Content that is refused yields an error text in
 * place of a shape, so one string comparison serves both outcomes.
 */
#include <gtest/gtest.h>

#include "MustacheTestSupport.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheExpressionParser.h"
#include "reports/mustache/MustacheFilteredExpression.h"
#include "reports/mustache/MustacheIdentifierExpression.h"
#include "reports/mustache/MustacheImplicitIteratorExpression.h"
#include "reports/mustache/MustacheScopedExpression.h"

namespace {

// A readable form of an expression tree: x, ., scoped(x,y), f(x) or f(x;curry).
std::string shape(const MustacheExpression& e) {
    if (auto* identifier = dynamic_cast<const MustacheIdentifierExpression*>(&e)) return identifier->identifier();
    if (dynamic_cast<const MustacheImplicitIteratorExpression*>(&e)) return ".";
    if (auto* scoped = dynamic_cast<const MustacheScopedExpression*>(&e))
        return "scoped(" + shape(*scoped->baseExpression()) + "," + scoped->scopeIdentifier() + ")";
    // The curry flag is written out because f(x, y) and f(x)(y) give trees that are otherwise
    // alike.
    if (auto* filtered = dynamic_cast<const MustacheFilteredExpression*>(&e))
        return shape(*filtered->filterExpression()) + "(" + shape(*filtered->argumentExpression()) +
               (filtered->curry() ? ";curry)" : ")");
    // An expression of another class shows as "?", which makes the comparison fail with a readable
    // text.
    return "?";
}

// Answers the shape on success and the error's text otherwise. The " (empty)" suffix shows the
// parser's empty flag, which tells content without an expression from content that is malformed.
std::string parse(const std::string& content) {
    bool empty = false;
    NSError error;
    auto expression = MustacheExpressionParser().parseExpression(content, &empty, &error);
    if (expression) return shape(*expression);
    return error.localizedDescription() + (empty ? " (empty)" : "");
}

}  // namespace

TEST(MustacheExpressionParser, BuildsTheShapesOfTheGrammar) {
    const std::pair<const char*, const char*> cases[] = {
        {"x", "x"},
        {".", "."},
        {"x.y", "scoped(x,y)"},
        {"x.y.z", "scoped(scoped(x,y),z)"},
        {".y", "scoped(.,y)"},
        {"f(x)", "f(x)"},
        {"f (x)", "f(x)"},
        {"f( x )", "f(x)"},
        {"f(x, y)", "f(x;curry)(y)"},
        {"f(x,y,z)", "f(x;curry)(y;curry)(z)"},
        {"f(x)(y)", "f(x)(y)"},
        {"f(g(x))", "f(g(x))"},
        {"f(x).y", "scoped(f(x),y)"},
        {"f(x) .y", "scoped(f(x),y)"},
        {"x.f(y)", "scoped(x,f)(y)"},
        {"f(.)", "f(.)"},
        {".(x)", ".(x)"},
        {"a#b", "a#b"},
        {"a-b", "a-b"},
        {"a?", "a?"},
        {"a{b}", "a{b}"},
        {"a.b#c", "scoped(a,b#c)"},
        {"2", "2"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\tf\r(\nx\n)\t", "f(x)"},
        {"a\x01" "b", "a\x01" "b"},
        {"  name  ", "name"},
    };
    // In "x.y.z" the base is x.y and the last name the scope. In "f(x, y)" the result of f on x is
    // applied to y, hence "f(x;curry)(y)". Characters such as #, ? and braces are ordinary inside
    // a name.
    for (const auto& [content, expected] : cases) EXPECT_EQ(parse(content), expected) << "content: " << content;
}

TEST(MustacheExpressionParser, RefusesEmptyAndInvalidContent) {
    for (const char* content : {"", "   ", "\n\n", "\t\r"}) EXPECT_EQ(parse(content), "Missing expression (empty)") << content;
    // Several of these sit close to accepted forms: "f(x) .y" may have a blank before the dot but
    // "x .y" may not, and "#" may stand inside a name but not begin one, be it at the start or
    // after a dot.
    for (const char* content : {"a b", "a . b", "a.", "a..b", "..", ".a.", "f()", "f(x", "x)", "f(x,)", "(x)", "#a",
                                "a.#b", "x .y", "f(x) y", ",", "f(,x)"})
        EXPECT_EQ(parse(content), "Invalid expression") << content;
}

TEST(MustacheExpressionParser, RefusesExpressionsTooDeepToEvaluateSafely) {
    // Depth grows in two ways, by a chain of scopes and by calls within calls, and both need the
    // limit: a tree is walked recursively, as shape() does, so each level costs stack.
    std::string chain = "a";
    for (int i = 0; i < 10000; ++i) chain += ".a";
    EXPECT_EQ(parse(chain), "Expression nested too deeply");
    std::string calls;
    for (int i = 0; i < 10000; ++i) calls += "f(";
    calls += "x";
    for (int i = 0; i < 10000; ++i) calls += ")";
    EXPECT_EQ(parse(calls), "Expression nested too deeply");
    // In a template the refusal is a parse error at the tag's line.
    EXPECT_EQ(compileError("\n{{" + chain + "}}"), "Parse error at line 2: Expression nested too deeply");
}

TEST(MustacheExpressionParser, EqualityIgnoresBlanksAndCurrying) {
    MustacheExpressionParser parser;
    // Both results are dereferenced at once, so this takes only content that parses. The null
    // arguments show that the empty flag and the error may be left out.
    auto equal = [&](const char* a, const char* b) {
        return parser.parseExpression(a, nullptr, nullptr)->isEqual(*parser.parseExpression(b, nullptr, nullptr));
    };
    EXPECT_TRUE(equal("a.b", " a.b "));
    EXPECT_TRUE(equal("f(x)", "f( x )"));
    EXPECT_FALSE(equal("a", "b"));
    EXPECT_FALSE(equal("a.b", "a"));
    EXPECT_FALSE(equal(".", "a"));
    EXPECT_TRUE(equal(".", " . "));
}

TEST(MustacheExpression, SettersChangeWhatTheExpressionReadsAndEquals) {
    MustacheExpressionParser parser;
    auto parsed = [&](const char* content) { return parser.parseExpression(content, nullptr, nullptr); };
    // The standard library lies underneath so that the filter names uppercase and lowercase
    // resolve like other identifiers.
    const auto context = MustacheContext::contextWithObject(Mustache::standardLibrary())
                             ->contextByAddingObject(Value::dictionary({{"a", Value::dictionary({{"b", "B"}, {"c", "C"}})},
                                                                        {"x", Value::dictionary({{"c", "XC"}})},
                                                                        {"name", "Ada"},
                                                                        {"other", "Bob"}}));
    auto valueOf = [&](const MustacheExpression& expression) {
        Value value;
        NSError error;
        EXPECT_TRUE(expression.hasValue(&value, *context, nullptr, &error)) << error.localizedDescription();
        return value;
    };

    auto identifier = std::dynamic_pointer_cast<MustacheIdentifierExpression>(parsed("name"));
    // The name is looked up on evaluation, so a change after parsing takes effect.
    identifier->setIdentifier("other");
    EXPECT_EQ(valueOf(*identifier), Value("Bob"));
    EXPECT_TRUE(identifier->isEqual(*parsed("other")));

    auto scoped = std::dynamic_pointer_cast<MustacheScopedExpression>(parsed("a.b"));
    scoped->setScopeIdentifier("c");
    EXPECT_EQ(valueOf(*scoped), Value("C"));
    // The scope stays "c" from the setter above, so only the base changes: x.c gives "XC".
    scoped->setBaseExpression(parsed("x"));
    EXPECT_EQ(valueOf(*scoped), Value("XC"));
    EXPECT_TRUE(scoped->isEqual(*parsed("x.c")));

    auto filtered = std::dynamic_pointer_cast<MustacheFilteredExpression>(parsed("uppercase(name)"));
    filtered->setFilterExpression(parsed("lowercase"));
    // The argument is the expression as the setters left it, x.c, so lowercase receives "XC".
    filtered->setArgumentExpression(scoped);
    EXPECT_EQ(valueOf(*filtered), Value("xc"));
    EXPECT_TRUE(filtered->isEqual(*parsed("lowercase(x.c)")));
}
