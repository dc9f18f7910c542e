#include "reports/mustache/Mustache.h"

#include "platform/foundation/NSException.h"
#include "reports/mustache/MustacheBlockRenderer.h"
#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheKeyAccess.h"
#include "reports/mustache/MustacheRendering.h"
#include "reports/mustache/MustacheTag.h"

namespace {

const char* entityFor(char c) {
    switch (c) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

std::optional<std::string> content(const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                   NSError* error) {
    return tag.renderContentWithContext(context, HTMLSafe, error);
}

std::optional<std::string> pushed(const Value& object, const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context,
                                  bool* HTMLSafe, NSError* error) {
    return tag.renderContentWithContext(context->contextByAddingObject(object), HTMLSafe, error);
}

std::optional<std::string> unsafeText(std::string text, bool* HTMLSafe) {
    if (HTMLSafe) *HTMLSafe = false;
    return text;
}

std::optional<std::string> renderCollection(const Array& items, const Value& object, const MustacheTag& tag,
                                            const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe, NSError* error) {
    switch (tag.type()) {
    case MustacheTagTypeVariable: {
        std::string buffer;
        bool anyText = false;
        bool textsAreSafe = true;
        for (const Value& item : items) {
            bool itemSafe = false;
            NSError itemError;
            std::optional<std::string> rendering = Mustache::renderObject(item, tag, context, &itemSafe, &itemError);
            if (!rendering && hasError(itemError)) {
                reportMustacheError(itemError, error);
                return std::nullopt;
            }
            if (!rendering || rendering->empty()) continue;
            if (anyText && itemSafe != textsAreSafe)
                NSException::raise(MustacheRenderingException, "Inconsistant HTML escaping of items in enumeration");
            anyText = true;
            textsAreSafe = itemSafe;
            buffer += *rendering;
        }
        if (HTMLSafe) *HTMLSafe = textsAreSafe;
        return buffer;
    }
    case MustacheTagTypeSection:
    case MustacheTagTypeOverridableSection: {
        std::string buffer;
        for (const Value& item : items) {
            std::optional<std::string> rendering = pushed(item, tag, context, HTMLSafe, error);
            if (!rendering) return std::nullopt;
            buffer += *rendering;
        }
        return buffer;
    }
    case MustacheTagTypeInvertedSection:
        if (items.empty()) return content(tag, context, HTMLSafe, error);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Mustache::renderObject(const Value& object, const MustacheTag& tag,
                                                  const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                                  NSError* error) {
    const MustacheTagType type = tag.type();
    switch (object.type()) {
    case Value::Type::Nil:
        if (type == MustacheTagTypeOverridableSection || type == MustacheTagTypeInvertedSection)
            return content(tag, context, HTMLSafe, error);
        return std::nullopt;
    case Value::Type::Null:
        if (type == MustacheTagTypeInvertedSection) return content(tag, context, HTMLSafe, error);
        return std::nullopt;
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Unsigned:
    case Value::Type::Double:
        if (type == MustacheTagTypeVariable) return unsafeText(object.description(), HTMLSafe);
        if ((type == MustacheTagTypeInvertedSection) != object.boolValue()) return content(tag, context, HTMLSafe, error);
        return std::nullopt;
    case Value::Type::String:
        if (type == MustacheTagTypeVariable) return unsafeText(object.asString(), HTMLSafe);
        if (type == MustacheTagTypeInvertedSection) {
            if (object.asString().empty()) return content(tag, context, HTMLSafe, error);
            return std::nullopt;
        }
        if (object.asString().empty()) return std::nullopt;
        return pushed(object, tag, context, HTMLSafe, error);
    case Value::Type::Array: return renderCollection(object.asArray(), object, tag, context, HTMLSafe, error);
    case Value::Type::Object:
        if (auto* rendering = dynamic_cast<const MustacheRendering*>(object.asObject().get()))
            return rendering->renderForMustacheTag(tag, context, HTMLSafe, error);
        [[fallthrough]];
    case Value::Type::Dictionary:
    case Value::Type::Date:
    case Value::Type::Bytes:
        if (type == MustacheTagTypeVariable) return unsafeText(object.description(), HTMLSafe);
        if (type == MustacheTagTypeInvertedSection) return std::nullopt;
        return pushed(object, tag, context, HTMLSafe, error);
    }
    return std::nullopt;
}

Value Mustache::renderingObjectWithBlock(RenderingBlock block) {
    return Value(std::shared_ptr<Object>(std::make_shared<MustacheBlockRenderer>(std::move(block))));
}

void Mustache::appendEscapedHTML(std::string& buffer, std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = entityFor(text[i]);
        if (!entity) continue;
        buffer.append(text.data() + run, i - run);
        buffer += entity;
        run = i + 1;
    }
    buffer.append(text.data() + run, text.size() - run);
}

std::string Mustache::escapeHTML(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    appendEscapedHTML(result, text);
    return result;
}

void Mustache::preventNSUndefinedKeyExceptionAttack() { MustacheKeyAccess::preventNSUndefinedKeyExceptionAttack(); }
