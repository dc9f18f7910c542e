/*
 * Files finished rows under their table's position during the parse. readsElementsOf() must accept
 * a list, and so make its entry, before readElement() adds to it; takeRows() empties the entry
 * afterwards.
 */
#include "bridge/MatrixRowsReader.h"

#include "bridge/WireObjects.h"

ResponseRowPtr MatrixRowsReader::readRow(const Value& element) {
    if (!element.isDictionary()) wire::raiseUnreadableReply("a row is not a JSON object.");
    auto row = std::make_shared<ResponseRow>();
    wire::setFromReply(*row, "Order", element["Order"], "a row");
    const Array& cells = wire::listOf(element, "Columns");
    row->Columns.reserve(cells.size());
    for (const auto& cell : cells) row->Columns.push_back(ResponseRowColumn::FromReply(cell));
    return row;
}

bool MatrixRowsReader::readsElementsOf(Path array) {
    // The path of the third table's rows is "Tables", index 2, "Rows"; a "Rows" at any other depth
    // is left to the normal parse.
    if (array.size() != 3 || array[0].isIndex || array[0].key != "Tables" || !array[1].isIndex || array[2].isIndex ||
        array[2].key != "Rows")
        return false;
    // A later "Rows" of the same table (or a later "Tables") replaces what came before, as in
    // the parsed reply.
    const std::size_t table = array[1].index;
    // Tables without rows read here stay empty: if the first list seen is table 2's, entries 0 and
    // 1 hold nothing.
    if (tables_.size() <= table) tables_.resize(table + 1);
    tables_[table] = TableRows();
    return true;
}

void MatrixRowsReader::readElement(Path array, Value element) {
    TableRows& table = *tables_[array[1].index];
    if (table.failure) return;
    try {
        table.rows.push_back(readRow(element));
    } catch (...) {
        table.failure = std::current_exception();
    }
}

std::optional<MatrixRowsReader::TableRows> MatrixRowsReader::takeRows(std::size_t table) {
    if (table >= tables_.size() || !tables_[table]) return std::nullopt;
    std::optional<TableRows> taken = std::move(tables_[table]);
    // A moved-from optional still counts as filled; without the reset a second call would return
    // an empty row list instead of none.
    tables_[table].reset();
    return taken;
}
