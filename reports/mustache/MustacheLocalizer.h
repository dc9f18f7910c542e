#pragma once

// Translates text through the bundle's strings tables. As a filter, localize(x) looks the
// value's text up; as a section, {{#localize}}Hello {{name}}{{/localize}} looks up
// "Hello %@" and fills the place with the rendered name.
//
// Translated texts are filled by our own small formatter, never by printf-style formatting:
// "%@" takes the next value, "%2$@" the second, a missing value is empty, "%%" is "%", and any
// other "%" sequence is copied as it stands, so a translation can never read values that do
// not exist.
//
// A localizer reads its named table when it is made. It keeps state while it renders a section:
// one localizer serves one render at a time. The standard library's "localize" is one localizer
// for every template, so templates render on one queue, the main one.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "reports/mustache/MustacheFilter.h"
#include "reports/mustache/MustacheRendering.h"
#include "reports/mustache/MustacheTagDelegate.h"

class NSBundle;

class MustacheLocalizer : public MustacheFilter, public MustacheRendering, public MustacheTagDelegate {
public:
    // The main bundle when none is given; no table name means the default table (the
    // application's strings in the user's language).
    MustacheLocalizer(const NSBundle* bundle, std::optional<std::string> tableName);

    const NSBundle& bundle() const { return *bundle_; }
    const std::optional<std::string>& tableName() const { return tableName_; }
    const std::optional<std::vector<std::string>>& formatArguments() const { return formatArguments_; }
    void setFormatArguments(std::optional<std::vector<std::string>> arguments) { formatArguments_ = std::move(arguments); }

    // The translation of `key`, or the key itself when the table has none. A named table is
    // the bundle's Strings/<table>.json.
    virtual std::string localizedStringForKey(const std::string& key) const;
    static std::string stringWithFormat(std::string_view format, const std::vector<std::string>& arguments);

    Value transformedValue(const Value& value) const override;
    std::optional<std::string> renderForMustacheTag(const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context,
                                                    bool* HTMLSafe, NSError* error) const override;
    Value mustacheTagWillRenderObject(const MustacheTag& tag, const Value& object) override;
    void mustacheTagDidRenderObject(const MustacheTag& tag, const Value& object, const std::string& rendering) override;

private:
    // The bundle's Strings/<table>.json; empty without a table name or a readable table.
    Dictionary namedTable() const;

    const NSBundle* bundle_;
    std::optional<std::string> tableName_;
    mutable std::optional<std::vector<std::string>> formatArguments_;
    const Dictionary table_;
};
