#pragma once

// One result table of a matrix reply: its columns, the rows of the page asked for and where
// that page lies. A table also goes back to the bridge as a call's parameter (toDictionary).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/DictionaryConvertible.h"
#include "bridge/ResponseColumn.h"
#include "bridge/ResponseRow.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class ResponseTable;
using ResponseTablePtr = std::shared_ptr<ResponseTable>;

class ResponseTable : public Object, public DictionaryConvertible {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // {"Columns": [{Name, Header, Type (each when present), Length, Order}], "Rows": [{Order,
    // "Columns": [{Column, Value (when present)}]}]}; the name, the pages and Hide stay here.
    Dictionary toDictionary() const override;

    bool isColumnExists(const std::string& name) const;
    // The Name of the first column with that caption.
    std::optional<std::string> columnForHeader(const std::string& header) const;
    // Row by row, that column's value; a row without one gives Null, so positions match rows.
    Array GetRowsForColumn(const std::string& name) const;

    std::optional<std::string> Name;
    std::vector<ResponseColumnPtr> Columns;
    std::vector<ResponseRowPtr> Rows;
    std::uint64_t CurrentPage = 0;
    std::uint64_t TotalPages = 0;
};
