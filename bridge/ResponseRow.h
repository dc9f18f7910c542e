#pragma once

// A row of a result table. Rows are sparse: a row holds cells only for the columns the
// service filled, in any order, and a cell names its column by the column's Order, never by
// its position. The helpers take the columns of the table the row came from; names compare
// exactly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/ResponseColumn.h"
#include "bridge/ResponseRowColumn.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class ResponseRow;
using ResponseRowPtr = std::shared_ptr<ResponseRow>;

class ResponseRow : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // Column Name -> cell Value. For each column in order, each of the row's cells with its
    // Order sets the entry (a later one overwrites; a cell without a value removes it). Cells
    // that match no column and columns without a name are skipped.
    Dictionary ToDictionary(const std::vector<ResponseColumnPtr>& columns) const;
    // The entry for the name in that dictionary; Nil when the row has none.
    ::Value GetColumnValue(const std::string& name, const std::vector<ResponseColumnPtr>& columns) const;
    // Sets the value of the first cell of the named column (the first column of that name), or
    // appends a cell for it. A name that is not among the columns changes nothing.
    void SetColumnValue(const std::string& name, const ::Value& value, const std::vector<ResponseColumnPtr>& columns);

    // The cells, held by value.
    std::vector<ResponseRowColumn> Columns;
    std::uint64_t Order = 0;
};
