/*
 * Checks the Mustache tokenizer and compiler on short template strings, comparing tokens,
 * component trees and error messages exactly. The parser tests mostly go through one helper that
 * runs a single parse and hands back a recorder with the tokens and the error text. The compiler
 * tests start from a string or from a dictionary repository, then look at the components built or
 * at the message left behind. The last tests cover recursion: deep nesting is refused while
 * compiling, an endless partial while rendering.
 */
#include <gtest/gtest.h>

#include "MustacheTestSupport.h"
#include "reports/mustache/MustacheCompiler.h"
#include "reports/mustache/MustacheConfiguration.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheParser.h"
#include "reports/mustache/MustacheSectionTag.h"
#include "reports/mustache/MustacheTemplateRepository.h"
#include "reports/mustache/MustacheTextComponent.h"
#include "reports/mustache/MustacheVariableTag.h"

namespace {

// Records every token of a pass as "type:line:inner" (text tokens: "0:line:text").
class TokenRecorder : public MustacheParserDelegate {
public:
    // The number before the first colon is the enum value of the token type, so the expected lists
    // pin those values too: {{{x}}} and {{&x}} both give 3, while {{x}} gives 1.
    std::vector<std::string> tokens;
    std::string error;
    bool parserShouldContinueAfterParsingToken(MustacheParser&, const MustacheTokenPtr& token) override {
        const std::string content(token->type() == MustacheTokenTypeText ? token->templateSubstring() : token->tagInnerContent());
        tokens.push_back(std::to_string(token->type()) + ":" + std::to_string(token->line()) + ":" + content);
        // Going on after each token lets one pass collect the whole template.
        return true;
    }
    void parserDidFailWithError(MustacheParser&, const NSError& e) override { error = e.localizedDescription(); }
};

TokenRecorder tokenize(const std::string& text, const Value& templateID = Value(),
                  const MustacheConfiguration& configuration = MustacheConfiguration()) {
    // Declared before the parser, which is given its address, so the recorder outlives it; the
    // caller gets the recorder by value once parsing is over.
    TokenRecorder recorder;
    MustacheParser parser(configuration);
    parser.setDelegate(&recorder);
    parser.parseTemplateString(text, templateID);
    return recorder;
}

using Tokens = std::vector<std::string>;

}  // namespace

TEST(MustacheParser, CutsTextAndTags) {
    const std::pair<std::string, Tokens> cases[] = {
        {"", {}},
        {"plain\ntext", {"0:2:plain\ntext"}},
        {"a\nb{{x}}", {"0:2:a\nb", "1:2:x"}},
        {"{{#a}}{{/a}}", {"4:1:a", "6:1:a"}},
        {"{{{x}}}{{&x}}", {"3:1:x", "3:1:x"}},
        {"{{ x }}", {"1:1: x "}},
        {"{{}}", {"1:1:"}},
        {"{{!c}}{{^i}}{{$o}}{{>p}}{{<q}}{{%P}}{{/e}}", {"2:1:c", "5:1:i", "11:1:o", "7:1:p", "10:1:q", "9:1:P", "6:1:e"}},
        {"{{=<% %> =}}<%x%>{{x}}<%{x%>", {"8:1:<% %> ", "1:1:x", "0:1:{{x}}", "3:1:x"}},
        {"{{=<% %>=}}<%={{ }}=%>{{{x}}}", {"8:1:<% %>", "8:1:{{ }}", "3:1:x"}},
        {"x\n{{#a\n}}", {"0:2:x\n", "4:2:a\n"}},
    };
    for (const auto& [text, expected] : cases) {
        const TokenRecorder recorder = tokenize(text);
        EXPECT_EQ(recorder.tokens, expected) << text;
        EXPECT_EQ(recorder.error, "") << text;
    }

    // Delimiters can also come from the configuration, with no set delimiters tag in the template.
    MustacheConfiguration percent;
    percent.setTagStartDelimiter("<%");
    percent.setTagEndDelimiter("%>");
    EXPECT_EQ(tokenize("<%%>", Value(), percent).tokens, Tokens{"1:1:"});
}

TEST(MustacheParser, ReportsUnclosedAndInvalidTags) {
    // A triple tag closed by two braces counts as unclosed, and the line reported is that of the
    // opening braces. A set delimiters tag takes exactly two delimiters: one or three are refused.
    const std::pair<std::string, std::string> cases[] = {
        {"{{{x}}", "Parse error at line 1: Unclosed Mustache tag"},
        {"x\n{{#a", "Parse error at line 2: Unclosed Mustache tag"},
        {"{{=<% =}}", "Parse error at line 1: Invalid set delimiters tag"},
        {"{{=a b c=}}", "Parse error at line 1: Invalid set delimiters tag"},
        {"{{x", "Parse error at line 1: Unclosed Mustache tag"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(tokenize(text).error, expected) << text;
    EXPECT_EQ(tokenize("{{x", Value("page")).error, "Parse error at line 1 of template page: Unclosed Mustache tag");
}

TEST(MustacheParser, ReadsPartialNamesAndPragmas) {
    // The flag tells a blank name from a malformed one, which lets the caller choose between a
    // missing and an invalid name message.
    bool empty = false;
    NSError error;
    EXPECT_EQ(MustacheParser::parseTemplateName("  name\n", &empty, &error), std::optional<std::string>("name"));
    EXPECT_FALSE(MustacheParser::parseTemplateName(" \t", &empty, &error));
    EXPECT_TRUE(empty);
    EXPECT_EQ(error.localizedDescription(), "Missing template name");
    // The flag is still true from the blank name above, so this call has to reset it as well as
    // report the inner space.
    EXPECT_FALSE(MustacheParser::parseTemplateName("my partial", &empty, &error));
    EXPECT_FALSE(empty);
    EXPECT_EQ(error.localizedDescription(), "Invalid template name");
    EXPECT_EQ(MustacheParser::parsePragma("  CONTENT_TYPE:TEXT "), std::optional<std::string>("CONTENT_TYPE:TEXT"));
    EXPECT_FALSE(MustacheParser::parsePragma("   "));
}

TEST(MustacheCompiler, BuildsTheComponentTree) {
    auto page = MustacheTemplate::templateFromString("Hello {{#items}}{{name}}, {{/items}}!", nullptr);
    ASSERT_TRUE(page);
    // Three top-level components are expected: text, section, text. The size is asserted before
    // indexing, and a reference cast to the wrong type throws, which fails the test.
    const auto& components = page->components();
    ASSERT_EQ(components.size(), 3u);
    EXPECT_EQ(dynamic_cast<MustacheTextComponent&>(*components[0]).text(), "Hello ");
    auto& section = dynamic_cast<MustacheSectionTag&>(*components[1]);
    EXPECT_EQ(section.type(), MustacheTagTypeSection);
    // The section keeps the source between its tags unrendered, besides the two components
    // compiled from it.
    EXPECT_EQ(section.innerTemplateString(), "{{name}}, ");
    ASSERT_EQ(section.components().size(), 2u);
    EXPECT_TRUE(dynamic_cast<MustacheVariableTag&>(*section.components()[0]).escapesHTML());
    EXPECT_EQ(dynamic_cast<MustacheTextComponent&>(*components[2]).text(), "!");
    EXPECT_EQ(page->contentType(), MustacheContentTypeHTML);
    EXPECT_EQ(section.description(), "<MustacheSectionTag `{{#items}}` at line 1>");

    // Opening {{#a}} while {{^a}} is open on the same expression closes the first and starts the
    // second. One closing tag is therefore enough, and the two halves become siblings instead of
    // nesting.
    auto halves = MustacheTemplate::templateFromString("{{^a}}y{{#a}}x{{/a}}", nullptr);
    ASSERT_EQ(halves->components().size(), 2u);
    EXPECT_EQ(dynamic_cast<MustacheTag&>(*halves->components()[0]).type(), MustacheTagTypeInvertedSection);
    EXPECT_EQ(dynamic_cast<MustacheTag&>(*halves->components()[1]).type(), MustacheTagTypeSection);
    EXPECT_EQ(dynamic_cast<MustacheTag&>(*halves->components()[1]).innerTemplateString(), "x");
}

TEST(MustacheCompiler, ReportsEachErrorWithItsLine) {
    // An unclosed section is reported at its opening tag, a stray closing tag at its own line.
    // Closing tags are matched against the innermost open section, so {{/a}} is unexpected while
    // {{^b}} is open. A partial that cannot be found gives a message without any line.
    const std::pair<std::string, std::string> cases[] = {
        {"{{#a}}x{{/b}}", "Parse error at line 1: Unexpected {{/b}} closing tag"},
        {"\n{{/a}}", "Parse error at line 2: Unexpected {{/a}} closing tag"},
        {"x\n{{#a}}x", "Parse error at line 2: Unclosed {{#a}} section"},
        {"{{#a}}{{^b}}{{/a}}", "Parse error at line 1: Unexpected {{/a}} closing tag"},
        {"{{>}}", "Parse error at line 1: Missing template name in partial tag"},
        {"{{> my partial}}", "Parse error at line 1: Invalid template name in partial tag"},
        {"{{<}}{{/}}", "Parse error at line 1: Missing template name in partial tag"},
        {"{{}}", "Parse error at line 1: Missing expression"},
        {"{{#}}x{{/}}", "Parse error at line 1: Missing expression"},
        {"{{a b}}", "Parse error at line 1: Invalid expression"},
        {"{{#a}}{{/a b}}", "Parse error at line 1: Invalid expression"},
        {"Hello {{name}}{{%CONTENT_TYPE:TEXT}}",
         "Parse error at line 1: CONTENT_TYPE:TEXT pragma tag must prepend any Mustache variable, section, or partial tag."},
        {"{{#a}}{{/a}}{{%CONTENT_TYPE:HTML}}",
         "Parse error at line 1: CONTENT_TYPE:HTML pragma tag must prepend any Mustache variable, section, or partial tag."},
        {"{{>missing}}", "No such template: `missing`"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(compileError(text), expected) << text;

    for (const char* text : {"{{#a.b}}x{{/a.b}}", "{{#a}}x{{/ a }}", "{{#a}}{{^b}}{{/b}}{{/a}}", "{{#a}}x{{^}}y{{/}}",
                             "Hello {{! note }}{{%CONTENT_TYPE:TEXT}}", "{{%CONTENT_TYPE:TEXT}}{{%CONTENT_TYPE:HTML}}{{x}}",
                             "{{%OTHER}}{{x}}{{%}}"})
        EXPECT_EQ(compileError(text), "") << text;

    // With a template ID the message names it.
    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(Dictionary{{"page", Value("\n{{#a}}")}});
    NSError error;
    EXPECT_FALSE(repository->templateNamed("page", &error));
    EXPECT_EQ(error.localizedDescription(), "Parse error at line 2 of template page: Unclosed {{#a}} section");
}

TEST(MustacheCompiler, ContentTypePragmasDecideTheWholeTemplate) {
    EXPECT_EQ(MustacheTemplate::templateFromString("{{%CONTENT_TYPE:TEXT}}Hello {{name}}", nullptr)->contentType(),
              MustacheContentTypeText);
    EXPECT_EQ(MustacheTemplate::templateFromString("Hello", nullptr)->contentType(), MustacheContentTypeHTML);

    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(
        Dictionary{{"text", Value("{{%CONTENT_TYPE:TEXT}}{{$title}}T{{/title}}")}});
    NSError error;
    // The overriding template is HTML by default while the one it extends is text, so compiling
    // fails instead of mixing escaped and unescaped output.
    EXPECT_FALSE(repository->templateFromString("{{<text}}{{$title}}x{{/title}}{{/text}}", &error));
    EXPECT_EQ(error.localizedDescription(), "Parse error at line 1: HTML safety mismatch");
}

TEST(MustacheCompiler, RefusesNestingDeepEnoughToExhaustTheStack) {
    std::string deep;
    // None of these sections is closed, yet the nesting message is expected and not the unclosed
    // one: the limit has to stop the compiler before it reaches the end of the text.
    for (int i = 0; i < 100000; ++i) deep += "{{#a}}";
    EXPECT_EQ(compileError(deep), "Parse error at line 1: Sections nested more than 128 levels deep");
    std::string fine;
    // Exactly 128 levels are still allowed, and rendering has to get through all of them to reach
    // the x.
    for (int i = 0; i < 128; ++i) fine += "{{#a}}";
    fine += "x";
    for (int i = 0; i < 128; ++i) fine += "{{/a}}";
    EXPECT_EQ(render(fine, Value::dictionary({{"a", true}})), "x");
}

TEST(MustacheCompiler, ASelfIncludingPartialWithoutEndFailsInsteadOfExhaustingTheStack) {
    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(Dictionary{{"loop", Value("x{{>loop}}")}});
    NSError error;
    // Loading succeeds although the partial refers to itself, so the endless recursion can only be
    // met while rendering.
    auto loop = repository->templateNamed("loop", &error);
    ASSERT_TRUE(loop);
    // Nothing in the template makes the inclusion conditional, so no data could end it; the
    // renderer has to give up with an error.
    EXPECT_FALSE(loop->renderObject(Value(), &error));
    EXPECT_EQ(error.code(), MustacheErrorCodeRenderingError);
}
