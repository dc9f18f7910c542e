/*
 * Adapts number and date formatters, or a caller's function, to the filter and section roles. Both
 * roles go through the one stored function and differ only in what they do when it gives no text.
 */
#include "reports/mustache/MustacheFormatter.h"

#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSNumberFormatter.h"
#include "reports/mustache/MustacheTag.h"

MustacheFormatter::MustacheFormatter(StringForObjectValue stringForObjectValue)
    : stringForObjectValue_(std::move(stringForObjectValue)) {}

std::shared_ptr<MustacheFormatter> MustacheFormatter::formatterWithNumberFormatter(const NSNumberFormatter& formatter) {
    // The closure shares ownership of this private copy, so it stays valid after the caller's
    // formatter is gone, and copying the function does not copy the formatter.
    auto copy = std::make_shared<NSNumberFormatter>(formatter);
    return std::make_shared<MustacheFormatter>([copy](const Value& value) -> std::optional<std::string> {
        if (!value.isNumber()) return std::nullopt;
        return copy->stringFromNumber(value);
    });
}

std::shared_ptr<MustacheFormatter> MustacheFormatter::formatterWithDateFormatter(const NSDateFormatter& formatter) {
    auto copy = std::make_shared<NSDateFormatter>(formatter);
    return std::make_shared<MustacheFormatter>([copy](const Value& value) -> std::optional<std::string> {
        // Values of another type give no text, which lets a section leave them as they are.
        if (!value.isDate()) return std::nullopt;
        return copy->stringFromDate(value.asDate());
    });
}

Value MustacheFormatter::transformedValue(const Value& value) const {
    auto text = stringForObjectValue(value);
    // As a filter, a value that cannot be formatted becomes absent, not its unformatted text.
    return text ? Value(std::move(*text)) : Value();
}

Value MustacheFormatter::mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) {
    // Section tags get their object untouched, so formatting cannot turn a value they test or loop
    // over into a string.
    if (tag.type() != MustacheTagTypeVariable) return object;
    auto text = stringForObjectValue(object);
    return text ? Value(std::move(*text)) : object;
}
