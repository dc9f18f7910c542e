#include <gtest/gtest.h>

#include "MustacheTestSupport.h"
#include "platform/foundation/NSException.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheFilter.h"
#include "reports/mustache/MustacheTag.h"
#include "reports/mustache/MustacheTagDelegate.h"

namespace {

struct Case {
    const char* text;
    Value data;
    const char* expected;
};

Value safeRenderer(const std::string& text) {
    return Mustache::renderingObjectWithBlock([text](const MustacheTag&, const std::shared_ptr<MustacheContext>&, bool* safe,
                                                     NSError*) -> std::optional<std::string> {
        if (safe) *safe = true;
        return text;
    });
}

}  // namespace

TEST(MustacheRendering, EachKindOfValueRendersAsItsTable) {
    const Value people = Value::array({Value::dictionary({{"name", "a"}}), Value::dictionary({{"name", "b"}}),
                                       Value::dictionary({{"name", "c"}})});
    const Case cases[] = {
        {"{{n}}", Value::dictionary({{"n", 0}}), "0"},
        {"{{n}}", Value::dictionary({{"n", 2.5}}), "2.5"},
        {"{{#n}}yes{{/n}}", Value::dictionary({{"n", 0}}), ""},
        {"{{^n}}no{{/n}}", Value::dictionary({{"n", 0}}), "no"},
        {"{{#s}}{{#n}}{{.}}{{/n}}{{/s}}", Value::dictionary({{"n", 2}, {"s", "outer"}}), "outer"},
        {"{{#b}}yes{{/b}}{{^b}}no{{/b}}", Value::dictionary({{"b", false}}), "no"},
        {"{{#s}}{{.}}{{/s}}", Value::dictionary({{"s", "text"}}), "text"},
        {"{{#s}}{{.}}{{/s}}{{^s}}empty{{/s}}", Value::dictionary({{"s", ""}}), "empty"},
        {"{{#list}}{{name}},{{/list}}", Value::dictionary({{"list", people}}), "a,b,c,"},
        {"{{#list}}x{{/list}}{{^list}}none{{/list}}", Value::dictionary({{"list", Value::array()}}), "none"},
        {"{{list}}", Value::dictionary({{"list", Value::array({"<a>", 1, "b"})}}), "&lt;a&gt;1b"},
        {"{{#d}}in{{/d}}{{^d}}out{{/d}}", Value::dictionary({{"d", Value::dictionary()}}), "in"},
        {"{{#missing}}x{{/missing}}{{^missing}}y{{/missing}}", Value::dictionary(), "y"},
        {"{{#null}}x{{/null}}{{^null}}y{{/null}}[{{null}}]", Value::dictionary({{"null", Value::null()}}), "y[]"},
        {"{{#a}}{{$block}}default{{/block}}{{/a}}", Value::dictionary({{"a", true}}), "default"},
        {"{{$block}}default{{/block}}", Value::dictionary({{"block", Value::null()}}), ""},
        {"{{a.b}}|{{a.missing}}|{{missing.b}}", Value::dictionary({{"a", Value::dictionary({{"b", "x"}})}}), "x||"},
        {"{{#a}}{{b}}{{/a}}", Value::dictionary({{"a", Value::dictionary()}, {"b", "outer"}}), "outer"},
        {"{{#a}}x{{^a}}y{{/a}}", Value::dictionary({{"a", false}}), "y"},
        {"{{#a}}x{{^}}y{{/}}", Value::dictionary({{"a", true}}), "x"},
        {"{{#a}}\nx\n{{/a}}\n", Value::dictionary({{"a", true}}), "\nx\n\n"},
        {"{{=<% %>=}}<%x%>{{x}}<%={{ }}=%>{{{x}}}", Value::dictionary({{"x", "<"}}), "&lt;{{x}}<"},
        {"{{list.count}} {{list.firstObject.name}}", Value::dictionary({{"list", people}}), "3 a"},
    };
    for (const Case& c : cases) EXPECT_EQ(render(c.text, c.data), c.expected) << c.text;
}

TEST(MustacheRendering, EscapesOnlyEscapedVariablesOfHTMLTemplates) {
    const Value data = Value::dictionary({{"x", "a < b & \"c\""}});
    EXPECT_EQ(render("{{x}}", data), "a &lt; b &amp; &quot;c&quot;");
    EXPECT_EQ(render("{{{x}}}", data), "a < b & \"c\"");
    EXPECT_EQ(render("{{&x}}", data), "a < b & \"c\"");
    EXPECT_EQ(render("{{%CONTENT_TYPE:TEXT}}{{x}}", data), "a < b & \"c\"");
    // A rendering that declares itself safe is not escaped again.
    EXPECT_EQ(render("{{x}}", Value::dictionary({{"x", safeRenderer("<b>")}})), "<b>");
}

TEST(MustacheRendering, TextAndHTMLTemplatesIncludedInEachOther) {
    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(
        Dictionary{{"text", Value("{{%CONTENT_TYPE:TEXT}}a<b")}, {"html", Value("a<b")}});
    NSError error;
    auto html = repository->templateFromString("{{>text}}", &error);
    ASSERT_TRUE(html);
    EXPECT_EQ(html->renderObject(Value(), &error), std::optional<std::string>("a&lt;b"));
    auto text = repository->templateFromString("{{%CONTENT_TYPE:TEXT}}{{>html}}", &error);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->renderObject(Value(), &error), std::optional<std::string>("a<b"));
    bool safe = false;
    text->renderContentWithContext(MustacheContext::context(), &safe, nullptr);
    EXPECT_FALSE(safe);
    html->renderContentWithContext(MustacheContext::context(), &safe, nullptr);
    EXPECT_TRUE(safe);
}

TEST(MustacheRendering, AListMixingSafeAndUnsafeItemsRaises) {
    const Value data = Value::dictionary({{"list", Value::array({"plain", safeRenderer("<b>")})}});
    auto page = MustacheTemplate::templateFromString("{{list}}", nullptr);
    try {
        page->renderObject(data, nullptr);
        FAIL() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), "MustacheRenderingException");
        EXPECT_EQ(exception.reason(), "Inconsistant HTML escaping of items in enumeration");
    }
    // Empty items take no part in the test.
    EXPECT_EQ(render("{{list}}", Value::dictionary({{"list", Value::array({"", safeRenderer("<b>")})}})), "<b>");
}

TEST(MustacheRendering, FilterErrorsNameTheTagItsLineAndItsTemplate) {
    EXPECT_EQ(render("\n{{uppercase(x)}}{{nofilter(x)}}"),
              "error: Missing filter in tag `{{nofilter(x)}}` at line 2");
    EXPECT_EQ(render("{{ name(x) }}", Value::dictionary({{"name", "Ada"}})),
              "error: Object does not conform to MustacheFilter protocol in tag `{{ name(x) }}` at line 1: Ada");

    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(Dictionary{{"page", Value("{{#a}}\n{{f(x)}}{{/a}}")}});
    NSError error;
    auto page = repository->templateNamed("page", &error);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->renderObject(Value::dictionary({{"a", true}}), &error));
    EXPECT_EQ(error.domain(), MustacheErrorDomain);
    EXPECT_EQ(error.code(), MustacheErrorCodeRenderingError);
    EXPECT_EQ(error.localizedDescription(), "Missing filter in tag `{{f(x)}}` at line 2 of template page");
}

TEST(MustacheRendering, RenderingObjectsRenderTheTagContentAsTheyChoose) {
    // The section content rendered twice, in the current context.
    const Value twice = Mustache::renderingObjectWithBlock(
        [](const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context, bool* safe, NSError* error) {
            auto once = tag.renderContentWithContext(context, safe, error);
            return once ? std::optional<std::string>(*once + *once) : std::nullopt;
        });
    EXPECT_EQ(render("{{#twice}}<{{x}}>{{/twice}}", Value::dictionary({{"twice", twice}, {"x", "&"}})), "<&amp;><&amp;>");
    EXPECT_THROW(Mustache::renderingObjectWithBlock(nullptr), NSException);
}

TEST(MustacheRendering, ObjectsPushedLaterAreSearchedFirst) {
    auto page = MustacheTemplate::templateFromString("{{a}}{{b}}", nullptr);
    EXPECT_EQ(page->renderObjectsFromArray({Value::dictionary({{"a", "1"}, {"b", "1"}}), Value::dictionary({{"a", "2"}})}, nullptr),
              std::optional<std::string>("21"));
}

TEST(MustacheRendering, EmptyAndAbsentTemplateTexts) {
    EXPECT_EQ(render(""), "");
    NSError error;
    EXPECT_FALSE(MustacheTemplate::templateFromString(std::nullopt, &error));
    EXPECT_EQ(error.code(), MustacheErrorCodeTemplateNotFound);
    EXPECT_EQ(error.localizedDescription(), "Nil template string can not be parsed.");
}

TEST(MustacheRendering, BaseContextCanBeExtendedButNotCleared) {
    auto page = MustacheTemplate::templateFromString("{{greeting}} {{name}}", nullptr);
    page->extendBaseContextWithObject(Value::dictionary({{"greeting", "Hello"}}));
    EXPECT_THROW(page->setBaseContext(nullptr), NSException);
    EXPECT_EQ(page->renderObject(Value::dictionary({{"name", "Ada"}}), nullptr), std::optional<std::string>("Hello Ada"));
}

TEST(MustacheRendering, PartialOverridesReplaceOverridableSections) {
    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(
        Dictionary{{"layout", Value("<h1>{{$title}}Default{{/title}}</h1>{{$body}}B{{/body}}")}});
    auto page = repository->templateFromString("{{<layout}}{{$title}}{{name}}{{/title}}{{/layout}}", nullptr);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->renderObject(Value::dictionary({{"name", "Report"}}), nullptr),
              std::optional<std::string>("<h1>Report</h1>B"));
}

TEST(MustacheRendering, TheOverrideNearestTheCallerWinsAtEveryDepth) {
    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(Dictionary{
        {"gp", Value("[{{$a}}g{{/a}}]")},
        {"older", Value("{{<gp}}{{$a}}o{{/a}}{{/gp}}")},
        {"parent", Value("{{<older}}{{$a}}p{{/a}}{{/older}}")},
        {"frame", Value("<{{$a}}f-{{$b}}fb{{/b}}{{/a}}|{{$b}}b{{/b}}>")},
        {"mid", Value("{{<frame}}{{$a}}m-{{$b}}mb{{/b}}{{/a}}{{/frame}}")},
    });
    const std::pair<const char*, const char*> cases[] = {
        {"{{<older}}{{$a}}c{{/a}}{{/older}}", "[c]"},
        {"{{<older}}{{/older}}", "[o]"},
        {"{{<parent}}{{$a}}c{{/a}}{{/parent}}", "[c]"},
        {"{{<parent}}{{/parent}}", "[p]"},
        {"{{<parent}}{{$b}}unused{{/b}}{{/parent}}", "[p]"},
        // A section brought in by an override is itself overridden from above.
        {"{{<mid}}{{/mid}}", "<m-mb|b>"},
        {"{{<mid}}{{$b}}c{{/b}}{{/mid}}", "<m-c|c>"},
        {"{{<mid}}{{$a}}c{{/a}}{{/mid}}", "<c|b>"},
    };
    for (const auto& [text, expected] : cases) {
        NSError error;
        auto page = repository->templateFromString(text, &error);
        ASSERT_TRUE(page) << text << ": " << error.localizedDescription();
        EXPECT_EQ(page->renderObject(Value(), &error), std::optional<std::string>(expected)) << text;
    }
}

namespace {

// Records what each variable tag rendered.
class Recorder : public Object, public MustacheTagDelegate {
public:
    std::vector<std::string> seen;
    Value mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) override {
        return object.isNumber() ? Value(object.description() + "!") : object;
    }
    void mustacheTagDidRenderObject(const MustacheTag&, const Value&, const std::string& rendering) override {
        seen.push_back(rendering);
    }
};

}  // namespace

TEST(MustacheRendering, TagDelegatesSeeValuesBeforeAndTextsAfter) {
    auto recorder = std::make_shared<Recorder>();
    auto page = MustacheTemplate::templateFromString("{{n}} {{s}} {{missing}}", nullptr);
    page->extendBaseContextWithTagDelegate(Value(recorder));
    EXPECT_EQ(page->renderObject(Value::dictionary({{"n", 1}, {"s", "<"}}), nullptr), std::optional<std::string>("1! &lt; "));
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"1!", "&lt;", ""}));
}
