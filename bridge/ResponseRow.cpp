#include "bridge/ResponseRow.h"

#include "bridge/WireObjects.h"

const PropertyTable& ResponseRow::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<ResponseRow>(Object::classProperties())
            .property(
                "Columns", [](const ResponseRow& row) { return wire::arrayOfObjects(row.Columns); },
                [](ResponseRow& row, Array cells) { row.Columns = wire::objectsOfArray<ResponseRowColumn>(row, "Columns", cells); },
                {.type = "T@\"NSMutableArray\""})
            .property("Order", &ResponseRow::Order);
    return table;
}

Dictionary ResponseRow::ToDictionary(const std::vector<ResponseColumnPtr>& columns) const {
    Dictionary values;
    for (const auto& column : columns) {
        if (!column || !column->Name) continue;
        for (const auto& cell : Columns) {
            if (!cell || cell->Column != column->Order) continue;
            if (cell->Value.isNil()) values.remove(*column->Name);
            else values.set(*column->Name, cell->Value);
        }
    }
    return values;
}

::Value ResponseRow::GetColumnValue(const std::string& name, const std::vector<ResponseColumnPtr>& columns) const {
    // The dictionary's entry for the name, worked out without building the whole dictionary.
    ::Value value;
    for (const auto& column : columns) {
        if (!column || column->Name != name) continue;
        for (const auto& cell : Columns)
            if (cell && cell->Column == column->Order) value = cell->Value;
    }
    return value;
}

void ResponseRow::SetColumnValue(const std::string& name, const ::Value& value, const std::vector<ResponseColumnPtr>& columns) {
    for (const auto& column : columns) {
        if (!column || column->Name != name) continue;
        for (const auto& cell : Columns) {
            if (cell && cell->Column == column->Order) {
                cell->Value = value.isNull() ? ::Value() : value;
                return;
            }
        }
        auto cell = std::make_shared<ResponseRowColumn>();
        cell->Column = column->Order;
        cell->Value = value.isNull() ? ::Value() : value;
        Columns.push_back(std::move(cell));
        return;
    }
}
