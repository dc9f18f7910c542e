/*
 * Presents a grid's current response table as a report: a title, keyed columns, their widths and
 * the rows' values. reportColumns has to run first, since it numbers the exported columns and
 * records which Name each key stands for; until then rows have no values. Every row read goes
 * through rowCells, which finds the cells by the column Orders that columnOrders caches for one
 * table and one key map. The cells it returns point into the table itself, and reportRow and
 * reportRowValues copy them out.
 */
#include "reports/exportscreens/TableReportDataSource.h"

#include "foundation/Strings.h"
#include "platform/ui/UIViewController.h"
#include "screens/BaseDataController.h"

namespace {

bool isExported(const ResponseColumn& column) {
    // A column without a Name has no prefix to test, so it is exported.
    return !column.Name || !column.Name->starts_with(TableReportDataSource::skippedColumnPrefix);
}

}  // namespace

TableReportDataSource::TableReportDataSource(std::shared_ptr<BaseDataController> tableDataController,
                                             ColumnWidths columnWidths)
    : tableDataController_(std::move(tableDataController)), columnWidths_(std::move(columnWidths)) {}

std::string TableReportDataSource::reportTitle() {
    auto screen = tableDataController_ ? tableDataController_->viewController() : nullptr;
    return screen ? screen->title() : std::string();
}

std::uint64_t TableReportDataSource::reportRowsCount() {
    const ResponseTablePtr table = tableDataController_ ? tableDataController_->table() : nullptr;
    return table ? table->Rows.size() : 0;
}

std::vector<ResponseColumnPtr> TableReportDataSource::exportedColumns() const {
    std::vector<ResponseColumnPtr> exported;
    const ResponseTablePtr table = tableDataController_ ? tableDataController_->table() : nullptr;
    if (!table) return exported;
    for (const ResponseColumnPtr& column : table->Columns)
        if (column && isExported(*column)) exported.push_back(column);
    return exported;
}

Dictionary TableReportDataSource::reportColumns() {
    Dictionary columns;
    mustacheColumns_.clear();
    std::size_t n = 0;
    for (const ResponseColumnPtr& column : exportedColumns()) {
        const std::string key = "Column" + std::to_string(++n);
        mustacheColumns_.set(key, Value(column->Name.value_or("")));
        columns.set(key, Value(column->Header.value_or("")));
    }
    // Set even when no column is exported: it tells that the key map was built, not that it has
    // entries.
    hasColumns_ = true;
    // The cached Orders follow the previous key map, so the next row read must work them out again
    // even for the same table.
    ordersTable_.reset();
    return columns;
}

std::vector<float> TableReportDataSource::reportColumnWidths() {
    const Dictionary widths = columnWidths_ ? columnWidths_() : Dictionary();
    std::vector<float> result;
    for (const ResponseColumnPtr& column : exportedColumns()) {
        // One entry per exported column, in table order: a width of 120 gives 135.
        const Value& width = column->Name ? widths.get(*column->Name) : nilValue();
        result.push_back(float(width.doubleValue()) + columnPadding);
    }
    return result;
}

const std::vector<std::vector<std::uint64_t>>& TableReportDataSource::columnOrders(const ResponseTablePtr& table) {
    // Compares ownership, not addresses: the weak pointer keeps the control block alive, so a new
    // table allocated where a freed one stood is not taken for it.
    const bool sameTable = !ordersTable_.expired() && !ordersTable_.owner_before(table) && !table.owner_before(ordersTable_);
    if (sameTable) return orders_;
    orders_.assign(mustacheColumns_.size(), {});
    std::size_t key = 0;
    for (const auto& [ignored, name] : mustacheColumns_) {
        // With columns A (Order 0), B (Order 1) and A (Order 2), the key for B gets {1} and both
        // keys for A get {2, 0}.
        for (auto column = table->Columns.rbegin(); column != table->Columns.rend(); ++column)
            if (*column && (*column)->Name && *(*column)->Name == name.asString()) orders_[key].push_back((*column)->Order);
        ++key;
    }
    ordersTable_ = table;
    return orders_;
}

const std::vector<const Value*>& TableReportDataSource::rowCells(std::uint64_t index) {
    std::vector<const Value*>& found = cells_;
    found.clear();
    const ResponseTablePtr table = tableDataController_ ? tableDataController_->table() : nullptr;
    if (!hasColumns_ || !table || index >= table->Rows.size() || !table->Rows[index]) return found;
    const std::vector<ResponseRowColumn>& cells = table->Rows[index]->Columns;
    for (const std::vector<std::uint64_t>& orders : columnOrders(table)) {
        // The value is the last cell of the last column of that Name that has any; a cell
        // left empty means none.
        const Value* value = nullptr;
        for (std::uint64_t order : orders) {
            for (auto cell = cells.rbegin(); cell != cells.rend() && !value; ++cell)
                if (cell->Column == order) value = &cell->Value;
            // A nil cell ends the search too, so an earlier column's value does not stand in for
            // it.
            if (value) break;
        }
        found.push_back(value && !value->isNil() ? value : nullptr);
    }
    return found;
}

Dictionary TableReportDataSource::reportRow(std::uint64_t index) {
    Dictionary row;
    const std::vector<const Value*>& cells = rowCells(index);
    for (std::size_t key = 0; key < cells.size(); ++key)
        if (cells[key]) row.set(mustacheColumns_.at(key).first, *cells[key]);
    return row;
}

void TableReportDataSource::reportRowValues(std::uint64_t index, const std::vector<std::string>& keys,
                                            std::vector<Value>& values) {
    // Appends one value per key, Nil where there is none, so positions match the keys even for a
    // row not in the table.
    const std::vector<const Value*>& cells = rowCells(index);
    // Copied into place, not assigned over a Nil: an assignment copies a string twice.
    for (std::size_t key = 0; key < keys.size(); ++key)
        values.push_back(key < cells.size() && cells[key] ? *cells[key] : Value());
}

Dictionary TableReportDataSource::reportRowFormatted(std::uint64_t index) {
    Dictionary row = reportRow(index);
    // Converts only the entries reportRow made, so a column without a value stays absent.
    for (auto& [key, value] : row) value = Value(Strings::getString(value));
    return row;
}
