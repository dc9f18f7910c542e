#pragma once

// A formatter playing the engine's roles: as a filter it formats one value
// ({{ percent(ratio) }}), as a section it formats every variable tag inside that it can
// ({{#percent}}{{ratio}} of {{total}}{{/percent}}), leaving the values it cannot format alone.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reports/mustache/MustacheTagDelegatingFilter.h"

class NSDateFormatter;
class NSNumberFormatter;

class MustacheFormatter : public MustacheTagDelegatingFilter {
public:
    // The text of a value, or std::nullopt for a value the formatter cannot format.
    using StringForObjectValue = std::function<std::optional<std::string>(const Value&)>;

    explicit MustacheFormatter(StringForObjectValue stringForObjectValue);
    // Numbers only; the formatter is copied.
    static std::shared_ptr<MustacheFormatter> formatterWithNumberFormatter(const NSNumberFormatter& formatter);
    // Dates only; the formatter is copied.
    static std::shared_ptr<MustacheFormatter> formatterWithDateFormatter(const NSDateFormatter& formatter);

    std::optional<std::string> stringForObjectValue(const Value& value) const { return stringForObjectValue_(value); }

    Value transformedValue(const Value& value) const override;
    Value mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) override;

private:
    StringForObjectValue stringForObjectValue_;
};
