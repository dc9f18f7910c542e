#pragma once

// A filter that, opened as a section, becomes the tag delegate of the section's content, so it
// can change what every variable tag inside renders ({{# percent }}...{{/}}). As a variable tag
// it renders its own description; as an inverted section, nothing. The escapers and the
// formatters are such filters.

#include <memory>
#include <optional>
#include <string>

#include "reports/mustache/MustacheFilter.h"
#include "reports/mustache/MustacheRendering.h"
#include "reports/mustache/MustacheTagDelegate.h"

class MustacheTagDelegatingFilter : public MustacheFilter, public MustacheRendering, public MustacheTagDelegate {
public:
    std::optional<std::string> renderForMustacheTag(const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context,
                                                    bool* HTMLSafe, NSError* error) const override;
};
