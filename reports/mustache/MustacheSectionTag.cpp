/*
 * Renders the content of a section by walking its components in order and appending each one's
 * output to a single buffer. appendContent does the work, and renderContentWithContext wraps it
 * for callers that want a separate string. When the context carries template overrides, each
 * component is first resolved through the context, so what is rendered may differ from what was
 * parsed.
 */
#include "reports/mustache/MustacheSectionTag.h"

#include "reports/mustache/MustacheAccumulatorTag.h"
#include "reports/mustache/MustacheContext.h"

MustacheSectionTag::MustacheSectionTag(MustacheTagType type, std::weak_ptr<MustacheTemplateRepository> templateRepository,
                                       MustacheExpressionPtr expression, MustacheContentType contentType,
                                       std::shared_ptr<const std::string> templateString, ByteRange innerRange,
                                       std::vector<MustacheComponentPtr> components)
    : MustacheTag(type, std::move(templateRepository), std::move(expression), contentType),
      templateString_(std::move(templateString)), innerRange_(innerRange), components_(std::move(components)) {}

MustacheTagPtr MustacheSectionTag::sectionTagWithType(MustacheTagType type,
                                                      std::weak_ptr<MustacheTemplateRepository> templateRepository,
                                                      MustacheExpressionPtr expression, MustacheContentType contentType,
                                                      std::shared_ptr<const std::string> templateString,
                                                      ByteRange innerRange, std::vector<MustacheComponentPtr> components) {
    return std::make_shared<MustacheSectionTag>(type, std::move(templateRepository), std::move(expression), contentType,
                                                std::move(templateString), innerRange, std::move(components));
}

std::string MustacheSectionTag::innerTemplateString() const {
    // A section built without a template text answers with the empty string.
    if (!templateString_) return std::string();
    // The range counts bytes, as std::string does, so it applies directly.
    return templateString_->substr(innerRange_.offset, innerRange_.length);
}

std::optional<std::string> MustacheSectionTag::renderContentWithContext(const std::shared_ptr<MustacheContext>& context,
                                                                        bool* HTMLSafe, NSError* error) const {
    std::string buffer;
    // On failure the partly filled buffer is dropped and HTMLSafe is left unwritten.
    if (!appendContent(buffer, context, error)) return std::nullopt;
    if (HTMLSafe) *HTMLSafe = contentType() == MustacheContentTypeHTML;
    return buffer;
}

bool MustacheSectionTag::appendContent(std::string& buffer, const std::shared_ptr<MustacheContext>& context,
                                       NSError* error) const {
    // Must come first, since the context is dereferenced on the next line.
    raiseIfNoContext(context);
    // Asked once for the whole loop, so that without overrides no component pays for a lookup.
    const bool overridden = context->hasTemplateOverrides();
    for (const MustacheComponentPtr& component : components_) {
        if (!overridden) {
            // The first failing component ends the loop. What earlier ones appended stays in the
            // buffer, so the caller must discard it.
            if (!component->renderContentType(contentType(), buffer, context, error)) return false;
            continue;
        }
        // Resolved on each rendering and not stored, because the overrides belong to the context
        // and the same tag can be rendered with another one.
        MustacheComponentPtr resolved = context->resolveTemplateComponent(component);
        if (!resolved->renderContentType(contentType(), buffer, context, error)) return false;
    }
    return true;
}

MustacheTagPtr MustacheSectionTag::tagWithOverridingTag(const MustacheTagPtr& overridingTag) const {
    // Nothing of this section enters the result; it is built from the overriding tag alone.
    return MustacheAccumulatorTag::accumulatorTagWithTag(overridingTag);
}
