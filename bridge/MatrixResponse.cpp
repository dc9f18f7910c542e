#include "bridge/MatrixResponse.h"

#include "bridge/WireObjects.h"
#include "foundation/JSONConverter.h"

namespace {

void setEveryKey(Object& record, const Value& element, const char* holder) {
    if (!element.isDictionary()) wire::raiseUnreadableReply(std::string(holder) + " is not a JSON object.");
    for (const auto& [key, value] : element.asDictionary()) wire::setFromReply(record, key, value, holder);
}

const Array& listOf(const Value& element, const char* key) {
    static const Array none;
    const Value& list = element[key];
    if (list.isNone()) return none;
    if (!list.isArray()) wire::raiseUnreadableReply(std::string("\"") + key + "\" is not a list.");
    return list.asArray();
}

ResponseRowPtr readRow(const Value& element) {
    if (!element.isDictionary()) wire::raiseUnreadableReply("a row is not a JSON object.");
    auto row = std::make_shared<ResponseRow>();
    wire::setFromReply(*row, "Order", element["Order"], "a row");
    const Array& cells = listOf(element, "Columns");
    row->Columns.reserve(cells.size());
    for (const auto& cellElement : cells) {
        auto cell = std::make_shared<ResponseRowColumn>();
        setEveryKey(*cell, cellElement, "a cell");
        row->Columns.push_back(std::move(cell));
    }
    return row;
}

ResponseTablePtr readTable(const Value& element) {
    if (!element.isDictionary()) wire::raiseUnreadableReply("a table is not a JSON object.");
    auto table = std::make_shared<ResponseTable>();
    wire::setFromReply(*table, "Name", element["Name"], "a table");
    wire::setFromReply(*table, "CurrentPage", element["CurrentPage"], "a table");
    wire::setFromReply(*table, "TotalPages", element["TotalPages"], "a table");
    const Array& columns = listOf(element, "Columns");
    table->Columns.reserve(columns.size());
    for (const auto& columnElement : columns) {
        auto column = std::make_shared<ResponseColumn>();
        setEveryKey(*column, columnElement, "a column");
        table->Columns.push_back(std::move(column));
    }
    const Array& rows = listOf(element, "Rows");
    table->Rows.reserve(rows.size());
    for (const auto& rowElement : rows) table->Rows.push_back(readRow(rowElement));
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

void MatrixResponse::FromDictionary(const Value& dictionary) {
    Tables.clear();
    if (dictionary.isNone()) return;
    if (!dictionary.isDictionary()) wire::raiseUnreadableReply("it is not a JSON object.");
    if (const Value* success = dictionary.asDictionary().find("Success")) wire::setFromReply(*this, "Success", *success, "the reply");
    wire::setFromReply(*this, "Message", dictionary["Message"], "the reply");
    wire::setFromReply(*this, "Id", dictionary["Id"], "the reply");
    for (const auto& element : listOf(dictionary, "Tables")) Tables.push_back(readTable(element));
}

void MatrixResponse::FromJSON(std::string_view data) { FromDictionary(JSONConverter::FromJSON(data)); }
