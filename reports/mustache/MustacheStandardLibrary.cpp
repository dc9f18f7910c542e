// The standard library: the filters and escapers every template's base context holds.

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheFilter.h"
#include "reports/mustache/MustacheHTMLEscapeFilter.h"
#include "reports/mustache/MustacheJavascriptEscaper.h"
#include "reports/mustache/MustacheLocalizer.h"
#include "reports/mustache/MustacheURLEscapeFilter.h"

namespace {

std::string textOf(const Value& value) { return value.isString() ? value.asString() : value.description(); }

// The platform's case operations, Unicode-aware and locale-independent, on the text of any
// value: null gives "", absent stays absent.
template <class Mapping>
Value caseMapped(const Value& value, Mapping mapping) {
    if (value.isNil()) return Value();
    if (value.isNull()) return Value(std::string());
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(textOf(value));
    mapping(text);
    std::string result;
    text.toUTF8String(result);
    return Value(std::move(result));
}

class MustacheCapitalizedFilter : public MustacheFilter {
public:
    Value transformedValue(const Value& value) const override {
        return caseMapped(value, [](icu::UnicodeString& text) { text.toTitle(nullptr, icu::Locale::getRoot()); });
    }
};

class MustacheLowercaseFilter : public MustacheFilter {
public:
    Value transformedValue(const Value& value) const override {
        return caseMapped(value, [](icu::UnicodeString& text) { text.toLower(icu::Locale::getRoot()); });
    }
};

class MustacheUppercaseFilter : public MustacheFilter {
public:
    Value transformedValue(const Value& value) const override {
        return caseMapped(value, [](icu::UnicodeString& text) { text.toUpper(icu::Locale::getRoot()); });
    }
};

bool isWhitespaceOrNewline(UChar32 c) { return u_isUWhiteSpace(c) || c == 0x85; }

// isBlank: null, absent and empty lists are blank; other values when their text holds nothing
// but whitespace and line breaks.
class MustacheBlankFilter : public MustacheFilter {
public:
    Value transformedValue(const Value& value) const override {
        if (value.isNone()) return Value(true);
        if (value.isArray()) return Value(value.asArray().empty());
        const icu::UnicodeString text = icu::UnicodeString::fromUTF8(textOf(value));
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
            if (!isWhitespaceOrNewline(text.char32At(i))) return Value(false);
        return Value(true);
    }
};

// isEmpty: null, absent and empty lists are empty; other values when their text is.
class MustacheEmptyFilter : public MustacheFilter {
public:
    Value transformedValue(const Value& value) const override {
        if (value.isNone()) return Value(true);
        if (value.isArray()) return Value(value.asArray().empty());
        return Value(textOf(value).empty());
    }
};

Value object(std::shared_ptr<Object> o) { return Value(std::move(o)); }

}  // namespace

const Value& Mustache::standardLibrary() {
    static const Value library = Value::dictionary({
        {"capitalized", object(std::make_shared<MustacheCapitalizedFilter>())},
        {"lowercase", object(std::make_shared<MustacheLowercaseFilter>())},
        {"uppercase", object(std::make_shared<MustacheUppercaseFilter>())},
        {"isBlank", object(std::make_shared<MustacheBlankFilter>())},
        {"isEmpty", object(std::make_shared<MustacheEmptyFilter>())},
        // One for every template: its state while it renders a section is why templates render
        // on the main queue only.
        {"localize", object(std::make_shared<MustacheLocalizer>(nullptr, std::nullopt))},
        {"HTML", Value::dictionary({{"escape", object(std::make_shared<MustacheHTMLEscapeFilter>())}})},
        {"javascript", Value::dictionary({{"escape", object(std::make_shared<MustacheJavascriptEscaper>())}})},
        {"URL", Value::dictionary({{"escape", object(std::make_shared<MustacheURLEscapeFilter>())}})},
    });
    return library;
}
