/*
 * Holds a result table and gives it out in three ways: as keyed properties, as a dictionary for a
 * call's parameter, and through lookups by column name or caption. The lookups walk Columns from
 * the front. To read a cell, the table hands its own Columns to the row, which needs them to turn
 * a name into the Order number its cells carry.
 */
#include "bridge/ResponseTable.h"

#include "bridge/WireObjects.h"

const PropertyTable& ResponseTable::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<ResponseTable>(Object::classProperties())
            .property("Name", &ResponseTable::Name)
            .property(
                "Columns", [](const ResponseTable& t) { return wire::arrayOfObjects(t.Columns); },
                [](ResponseTable& t, Array columns) { t.Columns = wire::objectsOfArray<ResponseColumn>(t, "Columns", columns); },
                {.type = "T@\"NSMutableArray\""})
            .property(
                "Rows", [](const ResponseTable& t) { return wire::arrayOfObjects(t.Rows); },
                [](ResponseTable& t, Array rows) { t.Rows = wire::objectsOfArray<ResponseRow>(t, "Rows", rows); },
                {.type = "T@\"NSMutableArray\""})
            .property("CurrentPage", &ResponseTable::CurrentPage)
            .property("TotalPages", &ResponseTable::TotalPages);
    return table;
}

Dictionary ResponseTable::toDictionary() const {
    Array columns;
    columns.reserve(Columns.size());
    for (const auto& column : Columns) {
        // Null entries are skipped, so the array can be shorter than Columns. Cells still find
        // their column, since they refer to its Order and not to its position.
        if (!column) continue;
        Dictionary entry;
        // Only an absent text drops its key; an empty one is still written as "".
        if (column->Name) entry.set("Name", Value(*column->Name));
        if (column->Header) entry.set("Header", Value(*column->Header));
        if (column->Type) entry.set("Type", Value(*column->Type));
        entry.set("Length", Value(static_cast<long long>(column->Length)));
        entry.set("Order", Value(static_cast<unsigned long long>(column->Order)));
        columns.emplace_back(std::move(entry));
    }
    Array rows;
    rows.reserve(Rows.size());
    for (const auto& row : Rows) {
        if (!row) continue;
        Array cells;
        cells.reserve(row->Columns.size());
        for (const auto& cell : row->Columns) cells.emplace_back(cell.toDictionary());
        rows.push_back(Value::dictionary({{"Order", Value(static_cast<unsigned long long>(row->Order))}, {"Columns", Value(std::move(cells))}}));
    }
    return Dictionary{{"Columns", Value(std::move(columns))}, {"Rows", Value(std::move(rows))}};
}

// A column without a Name matches nothing, not even "", because an empty optional differs from
// every string.
bool ResponseTable::isColumnExists(const std::string& name) const {
    for (const auto& column : Columns)
        if (column && column->Name == name) return true;
    return false;
}

std::optional<std::string> ResponseTable::columnForHeader(const std::string& header) const {
    for (const auto& column : Columns)
        if (column && column->Header == header) return column->Name;
    return std::nullopt;
}

Array ResponseTable::GetRowsForColumn(const std::string& name) const {
    Array values;
    values.reserve(Rows.size());
    for (const auto& row : Rows) {
        // A null row is treated like a row without the cell, so each row adds exactly one entry:
        // three rows with nothing in the second give a, Null, c.
        Value value = row ? row->GetColumnValue(name, Columns) : Value();
        values.push_back(value.isNil() ? Value::null() : std::move(value));
    }
    return values;
}
