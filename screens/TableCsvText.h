#pragma once

// The tables of a grid's bridge answer as the CSV text its mail button attaches. Tables
// without rows are left out; a second table starts after an empty line and a line of commas.
// Every field is in double quotes, with the double quotes in it turned into single quotes; an
// empty value writes nothing between its commas; lines end "\r\n". Image columns (names
// starting "QDGUDP") are left out. A row's cells name their column by its Order, in any order
// and not always all of them: a column without a cell is empty.
//
// Made from the answer on the main queue, as a copy of what it needs, so that the text can be
// built on another queue while the screen moves on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/MatrixResponse.h"
#include "platform/foundation/Value.h"

class TableCsvText {
public:
    explicit TableCsvText(const MatrixResponse& response);
    explicit TableCsvText(const std::vector<ResponseTablePtr>& tables);

    std::string build() const;

private:
    struct Column {
        std::optional<std::string> header;
        std::uint64_t order;
    };
    struct Table {
        // The columns written, in table order.
        std::vector<Column> columns;
        std::vector<std::vector<ResponseRowColumn>> rows;
    };
    static void appendField(std::string& text, const Value& value);
    static void appendQuoted(std::string& text, const std::string& field);

    std::vector<Table> tables_;
};
