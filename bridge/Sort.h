#pragma once

// One sort key of a table request: the column's Name and the direction. Header is the
// caption, for display only.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class Sort;
using SortPtr = std::shared_ptr<Sort>;

class Sort : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::optional<std::string> Header;
    bool Ascending = false;
    std::optional<std::string> Column;
};
