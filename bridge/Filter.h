#pragma once

// One condition of a table request. Operator and AndOr hold the label the user picked in the
// interface language; the matrix body turns them into the bridge's English words. Column is
// the column's Name; Header its caption, kept for display and never sent; SQL a raw condition.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class Filter;
using FilterPtr = std::shared_ptr<Filter>;

class Filter : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::optional<std::string> AndOr;
    std::optional<std::string> Header;
    std::optional<std::string> Operator;
    std::optional<std::string> Value;
    std::optional<std::string> SQL;
    std::optional<std::string> Column;
};
