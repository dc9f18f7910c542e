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

// The platform's case operations: Unicode-aware, locale-independent.
class MustacheCaseFilter : public MustacheFilter {
public:
    enum class Mode { Capitalized, Lowercase, Uppercase };
    explicit MustacheCaseFilter(Mode mode) : mode_(mode) {}

    Value transformedValue(const Value& value) const override {
        if (value.isNil()) return Value();
        if (value.isNull()) return Value(std::string());
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(textOf(value));
        switch (mode_) {
        case Mode::Lowercase: text.toLower(icu::Locale::getRoot()); break;
        case Mode::Uppercase: text.toUpper(icu::Locale::getRoot()); break;
        case Mode::Capitalized: text.toTitle(nullptr, icu::Locale::getRoot()); break;
        }
        std::string result;
        text.toUTF8String(result);
        return Value(std::move(result));
    }

private:
    Mode mode_;
};

bool isWhitespaceOrNewline(UChar32 c) { return u_isUWhiteSpace(c) || c == 0x85; }

// isBlank and isEmpty: null, absent and empty lists are blank and empty; other values are
// judged by their text.
class MustacheBlankFilter : public MustacheFilter {
public:
    explicit MustacheBlankFilter(bool ignoresWhitespace) : ignoresWhitespace_(ignoresWhitespace) {}

    Value transformedValue(const Value& value) const override {
        if (value.isNone()) return Value(true);
        if (value.isArray()) return Value(value.asArray().empty());
        const std::string text = textOf(value);
        if (!ignoresWhitespace_) return Value(text.empty());
        const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
        for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1))
            if (!isWhitespaceOrNewline(unicode.char32At(i))) return Value(false);
        return Value(true);
    }

private:
    bool ignoresWhitespace_;
};

Value object(std::shared_ptr<Object> o) { return Value(std::move(o)); }

}  // namespace

const Value& Mustache::standardLibrary() {
    static const Value library = Value::dictionary({
        {"capitalized", object(std::make_shared<MustacheCaseFilter>(MustacheCaseFilter::Mode::Capitalized))},
        {"lowercase", object(std::make_shared<MustacheCaseFilter>(MustacheCaseFilter::Mode::Lowercase))},
        {"uppercase", object(std::make_shared<MustacheCaseFilter>(MustacheCaseFilter::Mode::Uppercase))},
        {"isBlank", object(std::make_shared<MustacheBlankFilter>(true))},
        {"isEmpty", object(std::make_shared<MustacheBlankFilter>(false))},
        // One for every template: its state while it renders a section is why templates render
        // on the main queue only.
        {"localize", object(std::make_shared<MustacheLocalizer>(nullptr, std::nullopt))},
        {"HTML", Value::dictionary({{"escape", object(std::make_shared<MustacheHTMLEscapeFilter>())}})},
        {"javascript", Value::dictionary({{"escape", object(std::make_shared<MustacheJavascriptEscaper>())}})},
        {"URL", Value::dictionary({{"escape", object(std::make_shared<MustacheURLEscapeFilter>())}})},
    });
    return library;
}
