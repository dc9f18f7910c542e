#pragma once

// The reply of a matrix call: the single reply's fields and the result tables.

#include <memory>
#include <string_view>
#include <vector>

#include "bridge/ResponseTable.h"
#include "bridge/SingleResponse.h"

class MatrixResponse;
class MatrixRowsReader;
using MatrixResponsePtr = std::shared_ptr<MatrixResponse>;

class MatrixResponse : public SingleResponse {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // Fills the receiver from a parsed reply. Each table, column, row and cell is set by key
    // from the reply's keys. Raises NSException "STVException" whose reason names the key when
    // a table lacks "CurrentPage" or "TotalPages", a row lacks "Order", a number or "Success"
    // is null, a column or cell carries a key that is none of its properties, or the body is
    // not a JSON object. Nil (an empty body) leaves an empty reply.
    void FromDictionary(const Value& dictionary);
    // The same for a reply parsed through the rows reader: each table's rows come from there.
    void FromDictionary(const Value& dictionary, MatrixRowsReader* readRows);
    // Parses the JSON text and fills the receiver (text that is no JSON object leaves an empty
    // reply); the rows are read as they are parsed.
    void FromJSON(std::string_view data);

    std::vector<ResponseTablePtr> Tables;
};
