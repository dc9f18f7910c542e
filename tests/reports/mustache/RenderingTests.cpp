/*
 * Renders short templates against small data values and compares the exact text, from plain values
 * and escaping to partials, filters, delegates and rendering objects. Most tests go through
 * render(), which compiles and renders in one step and turns an error into text; those that need a
 * base context, a repository or a delegate compile the template first. Renderings are attached to
 * classes by static calls, not on a template, so in those tests the order of attaching and
 * rendering matters.
 */
#include <gtest/gtest.h>

#include "MustacheTestSupport.h"
#include "platform/foundation/NSException.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheFilter.h"
#include "reports/mustache/MustacheNilRenderer.h"
#include "reports/mustache/MustacheTag.h"
#include "reports/mustache/MustacheTagDelegate.h"

namespace {

struct Case {
    const char* text;
    Value data;
    const char* expected;
};

// Makes a rendering object that ignores its tag and context and gives a fixed text marked as
// HTML-safe. The text is captured by value because the block runs after this call has returned,
// and the flag is written only if the caller passed one.
Value safeRenderer(const std::string& text) {
    return Mustache::renderingObjectWithBlock([text](const MustacheTag&, const std::shared_ptr<MustacheContext>&, bool* safe,
                                                     NSError*) -> std::optional<std::string> {
        if (safe) *safe = true;
        return text;
    });
}

}  // namespace

// Zero, false, an empty string, an empty array, a null and a missing key all count as false and
// select the inverted section. An empty dictionary counts as true.
TEST(MustacheRendering, EachKindOfValueRendersAsItsTable) {
    const Value people = Value::array({Value::dictionary({{"name", "a"}}), Value::dictionary({{"name", "b"}}),
                                       Value::dictionary({{"name", "c"}})});
    // A number section renders its content without pushing the number, so {{.}} inside it is still
    // "outer", while a string section pushes its string. An overridable section keeps its default
    // when its key is missing but renders nothing when the key holds a null. {{^a}} inside {{#a}}
    // ends the first section and starts the inverted one, so a single closing tag serves both.
    // After {{=<% %>=}} the text {{x}} is plain text until the delimiters are set back.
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
    // The template text is also the failure message, so a failing row can be found in the table.
    for (const Case& c : cases) EXPECT_EQ(render(c.text, c.data), c.expected) << c.text;
}

TEST(MustacheRendering, EscapesOnlyEscapedVariablesOfHTMLTemplates) {
    const Value data = Value::dictionary({{"x", "a < b & \"c\""}});
    EXPECT_EQ(render("{{x}}", data), "a &lt; b &amp; &quot;c&quot;");
    EXPECT_EQ(render("{{{x}}}", data), "a < b & \"c\"");
    EXPECT_EQ(render("{{&x}}", data), "a < b & \"c\"");
    // The content type tag turns escaping off for the whole template, even for a double-brace
    // variable.
    EXPECT_EQ(render("{{%CONTENT_TYPE:TEXT}}{{x}}", data), "a < b & \"c\"");
    // A rendering that declares itself safe is not escaped again.
    EXPECT_EQ(render("{{x}}", Value::dictionary({{"x", safeRenderer("<b>")}})), "<b>");
}

TEST(MustacheRendering, TextAndHTMLTemplatesIncludedInEachOther) {
    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(
        Dictionary{{"text", Value("{{%CONTENT_TYPE:TEXT}}a<b")}, {"html", Value("a<b")}});
    NSError error;
    // This page is HTML, so the text partial is escaped as it comes in: a<b becomes a&lt;b. The
    // text page below takes the HTML partial as it stands.
    auto html = repository->templateFromString("{{>text}}", &error);
    ASSERT_TRUE(html);
    EXPECT_EQ(html->renderObject(Value(), &error), std::optional<std::string>("a&lt;b"));
    auto text = repository->templateFromString("{{%CONTENT_TYPE:TEXT}}{{>html}}", &error);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->renderObject(Value(), &error), std::optional<std::string>("a<b"));
    bool safe = false;
    // The flag follows the content type of the outer template, not that of the partial inside it.
    text->renderContentWithContext(MustacheContext::context(), &safe, nullptr);
    EXPECT_FALSE(safe);
    html->renderContentWithContext(MustacheContext::context(), &safe, nullptr);
    EXPECT_TRUE(safe);
}

TEST(MustacheRendering, AListMixingSafeAndUnsafeItemsRaises) {
    // One item is plain text and the other is marked safe, so no single choice of escaping would
    // fit the joined list. This comes out as a thrown exception and not as a failed rendering with
    // an error.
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
    // Here the name is found but holds a string, so the message differs and ends with the object's
    // description. The spaces inside the tag are kept in it.
    EXPECT_EQ(render("{{ name(x) }}", Value::dictionary({{"name", "Ada"}})),
              "error: Object does not conform to MustacheFilter protocol in tag `{{ name(x) }}` at line 1: Ada");

    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(Dictionary{{"page", Value("{{#a}}\n{{f(x)}}{{/a}}")}});
    NSError error;
    auto page = repository->templateNamed("page", &error);
    ASSERT_TRUE(page);
    // The line is that of the filter tag, after the newline, and not that of the section around
    // it. As the template was loaded by name, the message also ends with that name.
    EXPECT_FALSE(page->renderObject(Value::dictionary({{"a", true}}), &error));
    EXPECT_EQ(error.domain(), MustacheErrorDomain);
    EXPECT_EQ(error.code(), MustacheErrorCodeRenderingError);
    EXPECT_EQ(error.localizedDescription(), "Missing filter in tag `{{f(x)}}` at line 2 of template page");
}

TEST(MustacheRendering, RenderingObjectsRenderTheTagContentAsTheyChoose) {
    // The section content rendered twice, in the current context.
    const Value twice = Mustache::renderingObjectWithBlock(
        [](const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context, bool* safe, NSError* error) {
            // The safe flag is passed through to the content rendering, so the doubled text keeps
            // its mark and is not escaped again: & gives &amp; twice, not &amp;amp;. A failed
            // rendering is passed on as no value, since there would be nothing to double.
            auto once = tag.renderContentWithContext(context, safe, error);
            return once ? std::optional<std::string>(*once + *once) : std::nullopt;
        });
    EXPECT_EQ(render("{{#twice}}<{{x}}>{{/twice}}", Value::dictionary({{"twice", twice}, {"x", "&"}})), "<&amp;><&amp;>");
    // A null block is refused when the object is made, before any template could use it.
    EXPECT_THROW(Mustache::renderingObjectWithBlock(nullptr), NSException);
}

TEST(MustacheRendering, ObjectsPushedLaterAreSearchedFirst) {
    auto page = MustacheTemplate::templateFromString("{{a}}{{b}}", nullptr);
    // The second object is on top and answers a with 2. It has no b, so the lookup falls through
    // to the 1 of the first.
    EXPECT_EQ(page->renderObjectsFromArray({Value::dictionary({{"a", "1"}, {"b", "1"}}), Value::dictionary({{"a", "2"}})}, nullptr),
              std::optional<std::string>("21"));
}

TEST(MustacheRendering, EmptyAndAbsentTemplateTexts) {
    EXPECT_EQ(render(""), "");
    NSError error;
    // An absent text is an error, while the empty text above is a valid template that renders to
    // nothing.
    EXPECT_FALSE(MustacheTemplate::templateFromString(std::nullopt, &error));
    EXPECT_EQ(error.code(), MustacheErrorCodeTemplateNotFound);
    EXPECT_EQ(error.localizedDescription(), "Nil template string can not be parsed.");
}

TEST(MustacheRendering, BaseContextCanBeExtendedButNotCleared) {
    auto page = MustacheTemplate::templateFromString("{{greeting}} {{name}}", nullptr);
    page->extendBaseContextWithObject(Value::dictionary({{"greeting", "Hello"}}));
    // The refused null leaves the base context as it was, so the greeting added before is still
    // found below.
    EXPECT_THROW(page->setBaseContext(nullptr), NSException);
    EXPECT_EQ(page->renderObject(Value::dictionary({{"name", "Ada"}}), nullptr), std::optional<std::string>("Hello Ada"));
}

TEST(MustacheRendering, PartialOverridesReplaceOverridableSections) {
    auto repository = MustacheTemplateRepository::templateRepositoryWithDictionary(
        Dictionary{{"layout", Value("<h1>{{$title}}Default{{/title}}</h1>{{$body}}B{{/body}}")}});
    // Only title is overridden, so body keeps its B. The {{name}} inside the override is looked up
    // in the data of the rendering.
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
    // In mid, the a section of frame is replaced by m-{{$b}}mb{{/b}}. An override of b by the
    // caller then reaches both that new b and the last b of frame, giving <m-c|c>. If the caller
    // overrides a instead, the inner b goes away with the replaced content and only the last one
    // is left: <c|b>. An override that matches no section, such as b for parent, is ignored.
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
    // Called before the tag renders, and what it returns is rendered in place of the object: the
    // number 1 becomes the string "1!", while other values pass unchanged.
    Value mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) override {
        return object.isNumber() ? Value(object.description() + "!") : object;
    }
    // The text arrives after escaping, so a value of < is recorded as &lt;.
    void mustacheTagDidRenderObject(const MustacheTag&, const Value&, const std::string& rendering) override {
        seen.push_back(rendering);
    }
};

}  // namespace

TEST(MustacheRendering, TagDelegatesSeeValuesBeforeAndTextsAfter) {
    // The test keeps its own pointer to the delegate so that it can read the recorded texts after
    // the rendering.
    auto recorder = std::make_shared<Recorder>();
    auto page = MustacheTemplate::templateFromString("{{n}} {{s}} {{missing}}", nullptr);
    page->extendBaseContextWithTagDelegate(Value(recorder));
    EXPECT_EQ(page->renderObject(Value::dictionary({{"n", 1}, {"s", "<"}}), nullptr), std::optional<std::string>("1! &lt; "));
    // A missing value gets its call too, with an empty text, so there is one entry for each of the
    // three tags.
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"1!", "&lt;", ""}));
}

namespace {

// Root of the class chain on which the lookup of attached renderings is tried. Until one applies,
// a variable tag shows the description, which is the plain number.
class Amount : public Object {
public:
    explicit Amount(int value) : value(value) {}
    std::string description() const override { return std::to_string(value); }
    int value;
};
class Discount : public Amount {
public:
    using Amount::Amount;
};
class Refund : public Discount {
public:
    using Discount::Discount;
};
// Gets nothing attached, so it has to take the rendering of Refund, the nearest class above it
// that has one.
class PartialRefund : public Refund {
public:
    using Refund::Refund;
};
// Renders itself, whatever is attached to its base.
class SignedAmount : public Amount, public MustacheRendering {
public:
    using Amount::Amount;
    // The object's own method wins over a function attached to Amount, and gives the same text for
    // every tag.
    std::optional<std::string> renderForMustacheTag(const MustacheTag&, const std::shared_ptr<MustacheContext>&, bool*,
                                                    NSError*) const override {
        return "signed";
    }
};
// Rendered before anything was attached to it.
class Quantity : public Amount {
public:
    using Amount::Amount;
};
// Nothing is ever attached to it.
class Weight : public Object {
public:
    // The number is dropped; the parameter is there so that amount<Weight>(0) can build it like
    // the other classes.
    explicit Weight(int) {}
    std::string description() const override { return "weight"; }
};

std::optional<std::string> asMoney(const Value& object, const MustacheTag& tag, const std::shared_ptr<MustacheContext>&,
                                   bool* HTMLSafe, NSError*) {
    // Without this mark the <b> tags would be escaped in an HTML template.
    if (HTMLSafe) *HTMLSafe = true;
    return "<b>" + object.description() + "</b>";
}

std::optional<std::string> asCredit(const Value&, const MustacheTag&, const std::shared_ptr<MustacheContext>&, bool*, NSError*) {
    return "credit";
}

std::optional<std::string> asDebit(const Value&, const MustacheTag&, const std::shared_ptr<MustacheContext>&, bool*, NSError*) {
    return "debit";
}

template <class T>
Value amount(int value) {
    // The object is made as exactly T, since its class decides which rendering is found for it.
    return Value(std::make_shared<T>(value));
}

}  // namespace

TEST(MustacheRendering, ARenderingAttachedToAClassServesItsSubclassesThatHaveNone) {
    // Must stay ahead of the attachments below. This rendering settles what Quantity uses, so it
    // still gives 4 at the end and not <b>4</b>.
    EXPECT_EQ(render("{{q}}", Value::dictionary({{"q", amount<Quantity>(4)}})), "4");

    // The nearest class with a rendering wins, whatever order they were attached in.
    Mustache::registerRenderingImplementation(&asCredit, Class<>::of<Discount>());
    Mustache::registerRenderingImplementation(&asMoney, Class<>::of<Amount>());
    Mustache::registerRenderingImplementation(&asDebit, Class<>::of<Refund>());
    // A class that has one keeps it.
    Mustache::registerRenderingImplementation(&asDebit, Class<>::of<Amount>());
    const Value data = Value::dictionary({{"a", amount<Amount>(12)},
                                          {"d", amount<Discount>(5)},
                                          {"r", amount<Refund>(3)},
                                          {"p", amount<PartialRefund>(2)},
                                          {"s", amount<SignedAmount>(1)},
                                          {"q", amount<Quantity>(4)}});
    // Quantity rendered before: the root's choice for it is its own now.
    EXPECT_EQ(render("{{a}}|{{d}}|{{r}}|{{p}}|{{s}}|{{q}}|{{#a}}in{{/a}}", data),
              "<b>12</b>|credit|debit|debit|signed|4|<b>12</b>");
}

TEST(MustacheRendering, ValueClassesKeepTheRenderingsTheyStartWith) {
    // Attaching to these classes raises nothing but has no effect, because each has a rendering
    // already: not one tag below gives credit. Weight, which has none of its own, still shows its
    // description.
    for (const char* name : {"NSNull", "NSNumber", "NSString", "NSDictionary", "NSObject", "NSValue"})
        Mustache::registerRenderingImplementation(&asCredit, Class<>::named(name));
    const Value data = Value::dictionary(
        {{"n", 2}, {"s", "<"}, {"z", Value::null()}, {"d", Value::dictionary({{"k", "v"}})}, {"w", amount<Weight>(0)}});
    EXPECT_EQ(render("{{n}}|{{s}}|[{{z}}]|{{#d}}{{k}}{{/d}}|{{#n}}{{#s}}{{.}}{{/s}}{{/n}}|{{w}}", data), "2|&lt;|[]|v|&lt;|weight");
    // An empty class and a null function are both refused with an exception, unlike the
    // attachments above, which are passed over silently.
    EXPECT_THROW(Mustache::registerRenderingImplementation(&asCredit, Class<>()), NSException);
    EXPECT_THROW(Mustache::registerRenderingImplementation(nullptr, Class<>::of<Discount>()), NSException);
}

TEST(MustacheRendering, AbsentValuesRenderThroughOneSharedNilRenderer) {
    const Value nilRenderer = Mustache::renderingObjectForObject(Value());
    ASSERT_TRUE(isKindOfClass<MustacheNilRenderer>(nilRenderer));
    EXPECT_EQ(Mustache::renderingObjectForObject(Value()).asObject(), nilRenderer.asObject());
    // A present value needs no renderer to stand for it and comes back equal to itself.
    EXPECT_EQ(Mustache::renderingObjectForObject(Value("x")), Value("x"));
    // Standing for an absent value: nothing, except inverted and overridable sections' content.
    EXPECT_EQ(render("[{{n}}]{{#n}}a{{/n}}{{^n}}b{{/n}}{{$n}}c{{/n}}", Value::dictionary({{"n", nilRenderer}})), "[]bc");
}
