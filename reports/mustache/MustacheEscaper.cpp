#include "reports/mustache/MustacheEscaper.h"

#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheTag.h"

Value MustacheEscaper::transformedValue(const Value& value) const {
    if (value.isNull()) return Value(std::string());
    if (value.isNil()) return Value();
    return Value(escape(value.isString() ? value.asString() : value.description()));
}

std::optional<std::string> MustacheEscaper::renderForMustacheTag(const MustacheTag& tag,
                                                                 const std::shared_ptr<MustacheContext>& context,
                                                                 bool* HTMLSafe, NSError* error) const {
    switch (tag.type()) {
    case MustacheTagTypeInvertedSection: return std::nullopt;
    case MustacheTagTypeVariable:
        if (HTMLSafe) *HTMLSafe = false;
        return description();
    default: {
        auto self = std::const_pointer_cast<Object>(shared_from_this());
        return tag.renderContentWithContext(context->contextByAddingTagDelegate(Value(self)), HTMLSafe, error);
    }
    }
}

Value MustacheEscaper::mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) {
    return tag.type() == MustacheTagTypeVariable ? transformedValue(object) : object;
}
