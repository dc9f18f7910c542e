#pragma once

// The CSV document of a report: the header texts on the first line, then one line per row
// of the row's raw values (numbers as their decimal text, not as the grid shows them), an
// empty field where a row has no value. UTF-8 without a byte-order mark, "," between fields,
// "\n" after every line; fields are quoted as the CSV writer quotes them.

#include "platform/foundation/Value.h"
#include "reports/exportprotocol/ReportProtocol.h"

class CsvExport {
public:
    CsvExport() = delete;

    // Reads the report as a snapshot does (count, columns, then the rows) and writes the
    // document into one block of memory sized for it beforehand. On the report's queue.
    static Bytes toCSVData(ReportProtocol& report);
};
