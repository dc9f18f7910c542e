#pragma once

// The report of the grid whose share button was pressed: an adapter over the grid's table
// data controller that reads its current response table at every call. The exported columns
// are the table's columns in order, but those whose Name begins with "QDGUDP" (they carry no
// user data; hidden columns without the prefix are exported); they are keyed Column1,
// Column2, ... over the exported columns only.
//
// The grid's width map (column Name to the width in points it was laid out with) comes from
// the screen framework through `columnWidths`: the row view's widths, or the ones computed
// for the data controller when the grid shows no columns.
//
// Main queue only, like the data controller. An export reads it once there, into a
// ReportSnapshot or straight into a CSV document, and never again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/ResponseTable.h"
#include "platform/foundation/Value.h"
#include "reports/exportprotocol/ReportProtocol.h"

class BaseDataController;

class TableReportDataSource final : public ReportProtocol {
public:
    static constexpr const char* skippedColumnPrefix = "QDGUDP";
    // Added to every column's width.
    static constexpr float columnPadding = 15;

    // Column Name to width in points.
    using ColumnWidths = std::function<Dictionary()>;

    TableReportDataSource(std::shared_ptr<BaseDataController> tableDataController, ColumnWidths columnWidths);

    const std::shared_ptr<BaseDataController>& tableDataController() const { return tableDataController_; }

    // The title of the data controller's screen.
    std::string reportTitle() override;
    // The rows of the current table.
    std::uint64_t reportRowsCount() override;
    // Key to Header, and a new key map (key to Name) for the rows.
    Dictionary reportColumns() override;
    // Each exported column's width in the grid's map (0 when it has none) plus 15.
    std::vector<float> reportColumnWidths() override;
    // Key to the row's value for that column's Name, as the bridge delivered it; no entry for
    // a column the row has no value in. Empty before reportColumns, or for a row not in the
    // table.
    Dictionary reportRow(std::uint64_t index) override;
    // The same keys, each value as display text.
    Dictionary reportRowFormatted(std::uint64_t index) override;
    // reportRow's values in the order of the last reportColumns' keys (`keys` is not read).
    void reportRowValues(std::uint64_t index, const std::vector<std::string>& keys, std::vector<Value>& values) override;

private:
    // The exported columns of the current table.
    std::vector<ResponseColumnPtr> exportedColumns() const;
    // The row's cell for each key, in key order; nullptr where it has no value. Empty before
    // reportColumns or for a row not in the table. Valid until the next call.
    const std::vector<const Value*>& rowCells(std::uint64_t index);
    // Where each key's value is found in the rows of this table: the Orders of the columns
    // with that key's Name, last column first (a later column's value wins).
    const std::vector<std::vector<std::uint64_t>>& columnOrders(const ResponseTablePtr& table);

    std::shared_ptr<BaseDataController> tableDataController_;
    ColumnWidths columnWidths_;
    // Key to Name; rebuilt by each reportColumns.
    Dictionary mustacheColumns_;
    bool hasColumns_ = false;
    // columnOrders for the table it was worked out for.
    std::weak_ptr<ResponseTable> ordersTable_;
    std::vector<std::vector<std::uint64_t>> orders_;
    // rowCells' answer, kept so that reading every row allocates nothing per row.
    std::vector<const Value*> cells_;
};
