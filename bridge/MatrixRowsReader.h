#pragma once

// Reads the rows of a matrix reply while its text is parsed. Handed each element of a table's
// "Rows" list as soon as the element is complete, it makes the ResponseRow at once and the
// element's Values go, so that a large reply never exists whole as Values. The parse leaves
// those lists empty, and MatrixResponse::FromDictionary takes each table's rows from here
// instead. A row that cannot be read ends its table's rows: what reading it raised is raised
// where FromDictionary comes to that table's rows, as if the rows had been read there.

#include <cstddef>
#include <exception>
#include <optional>
#include <vector>

#include "bridge/ResponseRow.h"
#include "platform/foundation/JSONElementReader.h"

class MatrixRowsReader final : public JSONElementReader {
public:
    struct TableRows {
        std::vector<ResponseRowPtr> rows;
        std::exception_ptr failure;  // what the row after the last one read raised
    };

    // The row an element of a table's "Rows" makes. Raises NSException "STVException" naming
    // the key when the element is not an object, lacks "Order" or holds a cell that cannot be
    // read.
    static ResponseRowPtr readRow(const Value& element);

    // The reply's "Tables", each table's "Rows".
    bool readsElementsOf(Path array) override;
    void readElement(Path array, Value element) override;

    // The rows read for the table at that position of "Tables", handed over; none when that
    // table's rows were not read here.
    std::optional<TableRows> takeRows(std::size_t table);

private:
    std::vector<std::optional<TableRows>> tables_;
};
