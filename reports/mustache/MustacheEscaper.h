#pragma once

// What the three escapers share: each is a filter ({{ URL.escape(query) }}), a rendering
// object for a section ({{# javascript.escape }}...{{/}}: every variable tag inside is
// escaped) and the tag delegate that does it.

#include <string>
#include <string_view>

#include "reports/mustache/MustacheFilter.h"
#include "reports/mustache/MustacheRendering.h"
#include "reports/mustache/MustacheTagDelegate.h"

class MustacheEscaper : public MustacheFilter, public MustacheRendering, public MustacheTagDelegate {
public:
    virtual std::string escape(std::string_view text) const = 0;

    // Null gives ""; any other value its text, escaped.
    Value transformedValue(const Value& value) const override;
    std::optional<std::string> renderForMustacheTag(const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context,
                                                    bool* HTMLSafe, NSError* error) const override;
    Value mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) override;
};
