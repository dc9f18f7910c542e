#pragma once

// One table of a matrix call: which page of which result table, and its filters and sorts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/Filter.h"
#include "bridge/Sort.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class RequestTable;
using RequestTablePtr = std::shared_ptr<RequestTable>;

class RequestTable : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::optional<std::string> Name;
    std::vector<FilterPtr> Filters;
    std::vector<SortPtr> Sorts;
    std::int64_t Page = 0;
    std::int64_t PageSize = 0;
};
