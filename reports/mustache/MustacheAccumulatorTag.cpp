/*
 * Makes a list of tags behave as a single tag: their inner template text and their rendered
 * content are joined in list order. What the base class needs to know, such as type and
 * expression, is taken from the first tag. Overriding builds a new accumulator and leaves this one
 * as it was.
 */
#include "reports/mustache/MustacheAccumulatorTag.h"

#include "platform/foundation/NSException.h"

// The list must not be empty, as front() is read four times. The base is initialised before tags_,
// so those reads come before the move.
MustacheAccumulatorTag::MustacheAccumulatorTag(std::vector<MustacheTagPtr> tags)
    : MustacheTag(tags.front()->type(), tags.front()->templateRepository(), tags.front()->expression(),
                  tags.front()->contentType()),
      tags_(std::move(tags)) {}

MustacheTagPtr MustacheAccumulatorTag::accumulatorTagWithTag(MustacheTagPtr tag) {
    return std::make_shared<MustacheAccumulatorTag>(std::vector<MustacheTagPtr>{std::move(tag)});
}

std::string MustacheAccumulatorTag::innerTemplateString() const {
    std::string text;
    for (const MustacheTagPtr& tag : tags_) text += tag->innerTemplateString();
    return text;
}

std::optional<std::string> MustacheAccumulatorTag::renderContentWithContext(const std::shared_ptr<MustacheContext>& context,
                                                                            bool* HTMLSafe, NSError* error) const {
    raiseIfNoContext(context);
    std::string buffer;
    for (const MustacheTagPtr& tag : tags_) {
        std::optional<std::string> content = tag->renderContentWithContext(context, HTMLSafe, error);
        // One tag without content leaves the whole group without any.
        if (!content) return std::nullopt;
        buffer += *content;
    }
    return buffer;
}

MustacheTagPtr MustacheAccumulatorTag::tagWithOverridingTag(const MustacheTagPtr& overridingTag) const {
    // The replacement must escape as this tag does.
    if (overridingTag->escapesHTML() != escapesHTML())
        NSException::raise(NSInternalInconsistencyException, "Tag escapesHTML mismatch");
    // Overrides are applied newest first, so the latest to arrive comes from the level nearest
    // the caller: it replaces what deeper levels put here.
    return accumulatorTagWithTag(overridingTag);
}
