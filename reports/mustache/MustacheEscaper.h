#pragma once

// What the three escapers share: each is a filter ({{ URL.escape(query) }}), a rendering
// object for a section ({{# javascript.escape }}...{{/}}: every variable tag inside is
// escaped) and the tag delegate that does it.

#include <string>
#include <string_view>

#include "reports/mustache/MustacheTagDelegatingFilter.h"

class MustacheEscaper : public MustacheTagDelegatingFilter {
public:
    virtual std::string escape(std::string_view text) const = 0;

    // Null gives ""; any other value its text, escaped.
    Value transformedValue(const Value& value) const override;
    Value mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) override;
};
