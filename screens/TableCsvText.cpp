/*
 * Copies the headers, orders and cells of a bridge answer's tables, then writes them out as one
 * CSV string. The constructor does all the reading of the answer; build works on the copy alone,
 * and gives an empty string when no table had rows.
 */
#include "screens/TableCsvText.h"

#include <unordered_map>

#include "platform/foundation/StringFormat.h"
#include "screens/ColumnsRowViewController.h"

TableCsvText::TableCsvText(const MatrixResponse& response) : TableCsvText(response.Tables) {}

TableCsvText::TableCsvText(const std::vector<ResponseTablePtr>& tables) {
    for (const ResponseTablePtr& source : tables) {
        if (!source || source->Rows.empty()) continue;
        Table& table = tables_.emplace_back();
        for (const ResponseColumnPtr& column : source->Columns)
            if (column && !(column->Name && ColumnsRowViewController::isImageColumn(*column->Name)))
                table.columns.push_back({column->Header, column->Order});
        table.rows.reserve(source->Rows.size());
        for (const ResponseRowPtr& row : source->Rows)
            if (row) table.rows.push_back(row->Columns);
    }
}

void TableCsvText::appendQuoted(std::string& text, const std::string& field) {
    text += '"';
    // Turning the double quote into a single one means no field can end its own quoting: 5" pipe
    // is written as "5' pipe".
    for (char c : field) text += c == '"' ? '\'' : c;
    text += '"';
}

void TableCsvText::appendField(std::string& text, const Value& value) {
    if (value.isNone()) return;
    const std::string field = value.isString() ? value.asString() : value.isNumber() ? value.stringValue() : stringWithFormat("%@", {value});
    if (!field.empty()) appendQuoted(text, field);
}

std::string TableCsvText::build() const {
    std::string text;
    for (const Table& table : tables_) {
        if (!text.empty()) {
            // Three columns give a line of two commas, the same width as the rows that follow.
            if (!table.columns.empty()) text.append(table.columns.size() - 1, ',');
            text += "\r\n";
        }
        for (std::size_t k = 0; k < table.columns.size(); ++k) {
            if (k > 0) text += ',';
            appendQuoted(text, table.columns[k].header.value_or(""));
        }
        text += "\r\n";
        // Where each Order's value goes; a later cell of the same Order wins, as on screen.
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> slots;
        // With Orders 2 and 5, a cell whose Column is 5 lands in slot 1. Columns sharing an Order
        // all get that cell, and a cell of a column left out finds no slot.
        for (std::size_t k = 0; k < table.columns.size(); ++k) slots[table.columns[k].order].push_back(k);
        std::vector<const Value*> cells(table.columns.size());
        for (const std::vector<ResponseRowColumn>& row : table.rows) {
            // Cleared for each row, or a missing cell would repeat the value of the row before.
            std::fill(cells.begin(), cells.end(), nullptr);
            for (const ResponseRowColumn& cell : row)
                if (auto found = slots.find(cell.Column); found != slots.end())
                    for (std::size_t k : found->second) cells[k] = &cell.Value;
            for (std::size_t k = 0; k < cells.size(); ++k) {
                if (k > 0) text += ',';
                if (cells[k]) appendField(text, *cells[k]);
            }
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text;
}
