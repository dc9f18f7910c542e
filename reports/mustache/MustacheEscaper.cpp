/*
 * Turns a value into escaped text; a filter call and a variable tag inside a section share the
 * same conversion.
 */
#include "reports/mustache/MustacheEscaper.h"

#include "reports/mustache/MustacheTag.h"

Value MustacheEscaper::transformedValue(const Value& value) const {
    if (value.isNull()) return Value(std::string());
    // An absent value stays absent, whereas null becomes an empty string.
    if (value.isNil()) return Value();
    return Value(escape(value.isString() ? value.asString() : value.description()));
}

Value MustacheEscaper::mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) {
    return tag.type() == MustacheTagTypeVariable ? transformedValue(object) : object;
}
