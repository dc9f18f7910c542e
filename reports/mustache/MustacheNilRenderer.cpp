/*
 * Decides by tag type alone: inverted and overridable sections hand back their own content, with
 * HTMLSafe and error passed straight through to the tag, and other tags yield nothing.
 */
#include "reports/mustache/MustacheNilRenderer.h"

#include "reports/mustache/MustacheTag.h"

std::optional<std::string> MustacheNilRenderer::renderForMustacheTag(const MustacheTag& tag,
                                                                     const std::shared_ptr<MustacheContext>& context,
                                                                     bool* HTMLSafe, NSError* error) const {
    const MustacheTagType type = tag.type();
    if (type == MustacheTagTypeOverridableSection || type == MustacheTagTypeInvertedSection)
        return tag.renderContentWithContext(context, HTMLSafe, error);
    // Error stays untouched, which marks this as an empty result and not a failure.
    return std::nullopt;
}
