/*
 * Adapts a callback to the rendering interface, passing tag, context, HTML safety flag and error
 * slot straight through.
 */
#pragma once

#include "platform/foundation/Object.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheRendering.h"

// A rendering object that hands every rendering to a callback.
class MustacheBlockRenderer : public Object, public MustacheRendering {
public:
    explicit MustacheBlockRenderer(Mustache::RenderingBlock block);

    std::optional<std::string> renderForMustacheTag(const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context,
                                                    bool* HTMLSafe, NSError* error) const override {
        return block_(tag, context, HTMLSafe, error);
    }

private:
    // Not empty once construction succeeds, which is why rendering calls it without a test.
    Mustache::RenderingBlock block_;
};
