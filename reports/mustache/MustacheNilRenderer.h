#pragma once

#include "platform/foundation/Object.h"
#include "reports/mustache/MustacheRendering.h"

// What an absent value renders as: nothing for {{x}} and {{#x}}, the content for {{^x}} and
// for an overridable section's default {{$x}}. One is shared by the whole engine
// (Mustache::renderingObjectForObject).
class MustacheNilRenderer : public Object, public MustacheRendering {
public:
    std::optional<std::string> renderForMustacheTag(const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context,
                                                    bool* HTMLSafe, NSError* error) const override;
};
