#pragma once

#include <vector>

#include "reports/mustache/MustacheTag.h"

// What an overridable section becomes once overridden: the overriding section of the override
// nearest the caller (overriding it again replaces the section held).
class MustacheAccumulatorTag : public MustacheTag {
public:
    explicit MustacheAccumulatorTag(std::vector<MustacheTagPtr> tags);
    static MustacheTagPtr accumulatorTagWithTag(MustacheTagPtr tag);

    const std::vector<MustacheTagPtr>& tags() const { return tags_; }
    bool escapesHTML() const override { return tags_.front()->escapesHTML(); }
    std::string innerTemplateString() const override;

    std::optional<std::string> renderContentWithContext(const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                                        NSError* error) const override;
    // An accumulator holding only the overriding tag. Raises NSInternalInconsistencyException
    // "Tag escapesHTML mismatch" for a tag that escapes differently.
    MustacheTagPtr tagWithOverridingTag(const MustacheTagPtr& overridingTag) const override;

private:
    std::vector<MustacheTagPtr> tags_;
};
