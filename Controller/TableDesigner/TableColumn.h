#pragma once

// The column being added or edited in a table designer's column form. Nothing of it is
// stored: saving writes it into the designer's column table.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class TableColumn;
using TableColumnPtr = std::shared_ptr<TableColumn>;

class TableColumn : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }
    std::string className() const override { return "TableColumn"; }

    std::optional<std::string> name;
    std::optional<std::string> type;
    bool nullable = false;
    bool identity = false;
    bool primarykey = false;
    std::optional<double> length;
    std::optional<double> precision;
    std::optional<double> scale;
    std::optional<std::string> defaultvalue;
};
