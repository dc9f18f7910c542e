#pragma once

// A column of a result table: Name is how screens address it, Order the number its cells name.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class ResponseColumn;
using ResponseColumnPtr = std::shared_ptr<ResponseColumn>;

class ResponseColumn : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::optional<std::string> Name;
    std::optional<std::string> Header;
    std::optional<std::string> Type;
    std::uint64_t Length = 0;
    std::uint64_t Order = 0;
    std::optional<std::string> Hide;  // "N" for a column that is shown
};
