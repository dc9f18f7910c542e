/*
 * Fills a matrix reply from parsed JSON or directly from its text. FromJSON() parses through a
 * MatrixRowsReader, which makes the rows during the parse, then FromDictionary() walks the tables
 * and readTable() joins each table's fields and columns with the rows collected for its position.
 * Without a reader the rows are read from the Values themselves.
 */
#include "bridge/MatrixResponse.h"

#include "bridge/MatrixRowsReader.h"
#include "bridge/WireObjects.h"

namespace {

ResponseTablePtr readTable(const Value& element, std::optional<MatrixRowsReader::TableRows> readRows) {
    if (!element.isDictionary()) wire::raiseUnreadableReply("a table is not a JSON object.");
    auto table = std::make_shared<ResponseTable>();
    wire::setFromReply(*table, "Name", element["Name"], "a table");
    wire::setFromReply(*table, "CurrentPage", element["CurrentPage"], "a table", wire::largestPage);
    wire::setFromReply(*table, "TotalPages", element["TotalPages"], "a table", wire::largestPage);
    const Array& columns = wire::listOf(element, "Columns");
    table->Columns.reserve(columns.size());
    for (const auto& columnElement : columns) {
        auto column = std::make_shared<ResponseColumn>();
        wire::setEveryKey(*column, columnElement, "a column");
        table->Columns.push_back(std::move(column));
    }
    const Array& rows = wire::listOf(element, "Rows");
    // The reader's rows count only if the parsed "Rows" is still a list. After "Rows":[...] a
    // second "Rows":null in the same table wins, and the rows collected earlier are dropped.
    if (readRows && element["Rows"].isArray()) {
        table->Rows = std::move(readRows->rows);
        // Raised only now, after the name, pages and columns, so a bad column is reported before a
        // bad row, just as when the rows are read below.
        if (readRows->failure) std::rethrow_exception(readRows->failure);
        return table;
    }
    table->Rows.reserve(rows.size());
    for (const auto& rowElement : rows) table->Rows.push_back(MatrixRowsReader::readRow(rowElement));
    return table;
}

}  // namespace

const PropertyTable& MatrixResponse::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<MatrixResponse>(SingleResponse::classProperties())
            .property(
                "Tables", [](const MatrixResponse& r) { return wire::arrayOfObjects(r.Tables); },
                [](MatrixResponse& r, Array tables) { r.Tables = wire::objectsOfArray<ResponseTable>(r, "Tables", tables); },
                {.type = "T@\"NSMutableArray\""});
    return table;
}

void MatrixResponse::FromDictionary(const Value& dictionary) { FromDictionary(dictionary, nullptr); }

void MatrixResponse::FromDictionary(const Value& dictionary, MatrixRowsReader* readRows) {
    // Cleared before any return or raise, so a receiver used twice never shows the tables of its
    // former reply.
    Tables.clear();
    if (dictionary.isNone()) return;
    if (!dictionary.isDictionary()) wire::raiseUnreadableReply("it is not a JSON object.");
    // A reply without "Success" leaves the field as it is; find() tells that apart from a
    // "Success" that is null, which is passed on and raises.
    if (const Value* success = dictionary.asDictionary().find("Success")) wire::setFromReply(*this, "Success", *success, "the reply");
    wire::setFromReply(*this, "Message", dictionary["Message"], "the reply");
    wire::setFromReply(*this, "Id", dictionary["Id"], "the reply");
    const Array& tables = wire::listOf(dictionary, "Tables");
    // The index is the table's place in "Tables", the same number the reader filed its rows under.
    // Tables are added one by one, so if the third raises, the first two remain.
    for (std::size_t i = 0; i < tables.size(); ++i)
        Tables.push_back(readTable(tables[i], readRows ? readRows->takeRows(i) : std::nullopt));
}

void MatrixResponse::FromJSON(std::string_view data) {
    // As JSONConverter::FromJSON reads it (anything but an object is no reply), with the rows
    // read as they are parsed.
    MatrixRowsReader rows;
    // The cast picks the overload of read() that takes a string for the error; the error text is
    // not wanted here.
    const Value parsed = rows.read(data, static_cast<std::string*>(nullptr));
    // Anything but an object is replaced by Nil, which FromDictionary() accepts as an empty reply;
    // passed as it is, a list would raise.
    FromDictionary(parsed.isDictionary() ? parsed : Value(), &rows);
}
