#pragma once

// What every export reads of the grid it exports, and nothing else: the rows, the exported
// columns under the keys Column1, Column2, ... (numbered over the exported columns only) with
// their headers and widths in points, and the title. Callers read reportColumns before any
// row: it builds the key map the rows are read through.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class ReportProtocol {
public:
    virtual ~ReportProtocol() = default;

    virtual std::uint64_t reportRowsCount() = 0;
    // Column key to header text, in grid order.
    virtual Dictionary reportColumns() = 0;
    // One width in points per column of reportColumns, in the same order.
    virtual std::vector<float> reportColumnWidths() = 0;
    // Column key to the row's value as the bridge delivered it; a column without a value has
    // no entry.
    virtual Dictionary reportRow(std::uint64_t index) = 0;
    // The same keys, each value as display text.
    virtual Dictionary reportRowFormatted(std::uint64_t index) = 0;
    virtual std::string reportTitle() = 0;

    // What reportRow answers, laid out for a reader of every row (an export's snapshot): the
    // value of each key, in the order given (the keys of the last reportColumns), appended to
    // `values`, Nil where the row has none. Optional: the default reads reportRow.
    virtual void reportRowValues(std::uint64_t index, const std::vector<std::string>& keys, std::vector<Value>& values) {
        Dictionary row = reportRow(index);
        for (const std::string& key : keys) {
            Value* value = row.find(key);
            values.push_back(value ? std::move(*value) : Value());
        }
    }
};

using ReportProtocolPtr = std::shared_ptr<ReportProtocol>;
