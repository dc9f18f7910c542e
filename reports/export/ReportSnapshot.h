#pragma once

// A report read whole, on the main queue, at the moment the user starts an export: the row
// count, the columns, their widths, the title and every row's values, copied. The writers
// read it on a global queue (CSV, XLS) or across many run-loop turns (PDF) while the grid
// goes on loading and replacing its rows; the document is the grid as it was when the user
// asked for it, never a mix of two pages. Nothing in it changes after it is taken, so any
// queue may read it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "reports/exportprotocol/ReportProtocol.h"

class ReportSnapshot;
using ReportSnapshotPtr = std::shared_ptr<ReportSnapshot>;

class ReportSnapshot final : public ReportProtocol {
public:
    // Reads the source in the export's order: count, columns, widths, title, then the rows.
    // On the source's queue.
    static ReportSnapshotPtr take(ReportProtocol& source);

    std::uint64_t reportRowsCount() override { return rowCount_; }
    Dictionary reportColumns() override { return columns_; }
    std::vector<float> reportColumnWidths() override { return columnWidths_; }
    // Rows outside the report answer empty maps.
    Dictionary reportRow(std::uint64_t index) override;
    Dictionary reportRowFormatted(std::uint64_t index) override;
    std::string reportTitle() override { return title_; }

    // The same, read in place by the writers.
    std::uint64_t rowCount() const { return rowCount_; }
    // Key to header text, in column order.
    const Dictionary& columns() const { return columns_; }
    std::size_t columnCount() const { return columns_.size(); }
    // One per column (a missing width reads as 0).
    const std::vector<float>& columnWidths() const { return columnWidths_; }
    const std::string& title() const { return title_; }
    // The raw value of the row in the column at that position; Nil when the row has none.
    const Value& value(std::uint64_t row, std::size_t column) const {
        return values_[std::size_t(row) * columns_.size() + column];
    }

private:
    ReportSnapshot() = default;

    std::uint64_t rowCount_ = 0;
    Dictionary columns_;
    std::vector<float> columnWidths_;
    std::string title_;
    // Row after row, one value per column.
    std::vector<Value> values_;
};
