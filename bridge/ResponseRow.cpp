/*
 * Reads and writes a row's sparse cells by column name. A name is first looked up among the
 * table's columns, and that column's Order is then compared with each cell's Column, so the
 * positions of cells and columns play no part. The property table converts the cells to
 * dictionaries and back for access by key.
 */
#include "bridge/ResponseRow.h"

#include "platform/foundation/NSException.h"

const PropertyTable& ResponseRow::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<ResponseRow>(Object::classProperties())
            // Cells show through key-value coding as the reply's cell objects.
            .property(
                "Columns",
                [](const ResponseRow& row) {
                    Array cells;
                    cells.reserve(row.Columns.size());
                    for (const auto& cell : row.Columns) cells.emplace_back(cell.toDictionary());
                    return cells;
                },
                [](ResponseRow& row, Array cells) {
                    // Cells are read into a separate vector and moved in only after the last one
                    // succeeded, so one bad cell leaves the row as it was. The cell's own
                    // exception is replaced by one about the property as a whole.
                    std::vector<ResponseRowColumn> read;
                    read.reserve(cells.size());
                    try {
                        for (const auto& cell : cells) read.push_back(ResponseRowColumn::FromReply(cell));
                    } catch (const NSException&) {
                        raiseInvalidPropertyValue(row, "Columns", "T@\"NSMutableArray\"", Value(std::move(cells)));
                    }
                    row.Columns = std::move(read);
                },
                {.type = "T@\"NSMutableArray\""})
            .property("Order", &ResponseRow::Order);
    return table;
}

Dictionary ResponseRow::ToDictionary(const std::vector<ResponseColumnPtr>& columns) const {
    Dictionary values;
    // With columns A (Order 1) and B (Order 2) and cells 2:x, 1:y, the result is A:y, B:x. When
    // two columns share a name, the later one overwrites the earlier.
    for (const auto& column : columns) {
        if (!column || !column->Name) continue;
        for (const auto& cell : Columns) {
            if (cell.Column != column->Order) continue;
            if (cell.Value.isNil()) values.remove(*column->Name);
            else values.set(*column->Name, cell.Value);
        }
    }
    return values;
}

::Value ResponseRow::GetColumnValue(const std::string& name, const std::vector<ResponseColumnPtr>& columns) const {
    // The dictionary's entry for the name, worked out without building the whole dictionary.
    ::Value value;
    // Neither loop stops at a match, because the last matching cell must win as it does in
    // ToDictionary; a later cell without a value gives Nil again.
    for (const auto& column : columns) {
        if (!column || column->Name != name) continue;
        for (const auto& cell : Columns)
            if (cell.Column == column->Order) value = cell.Value;
    }
    return value;
}

void ResponseRow::SetColumnValue(const std::string& name, const ::Value& value, const std::vector<ResponseColumnPtr>& columns) {
    for (const auto& column : columns) {
        if (!column || column->Name != name) continue;
        for (auto& cell : Columns) {
            if (cell.Column == column->Order) {
                // Null is stored as Nil, the form FromReply also uses for an empty cell.
                cell.Value = value.isNull() ? ::Value() : value;
                return;
            }
        }
        // Appending may move the row's cells in memory, so pointers or references into Columns do
        // not outlast this call.
        ResponseRowColumn& cell = Columns.emplace_back();
        cell.Column = column->Order;
        cell.Value = value.isNull() ? ::Value() : value;
        return;
    }
}
