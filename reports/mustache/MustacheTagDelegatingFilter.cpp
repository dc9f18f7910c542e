/*
 * Renders a filter used directly as a tag, choosing the outcome by the type of that tag.
 */
#include "reports/mustache/MustacheTagDelegatingFilter.h"

#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheTag.h"

std::optional<std::string> MustacheTagDelegatingFilter::renderForMustacheTag(const MustacheTag& tag,
                                                                             const std::shared_ptr<MustacheContext>& context,
                                                                             bool* HTMLSafe, NSError* error) const {
    switch (tag.type()) {
    case MustacheTagTypeInvertedSection: return std::nullopt;
    case MustacheTagTypeVariable:
        // Marked unsafe so that the tag escapes the description in HTML.
        if (HTMLSafe) *HTMLSafe = false;
        return description();
    default: {
        // The filter is added to a derived context, so it watches the section's content and not
        // the tags after it.
        auto self = std::const_pointer_cast<Object>(shared_from_this());
        return tag.renderContentWithContext(context->contextByAddingTagDelegate(Value(self)), HTMLSafe, error);
    }
    }
}
