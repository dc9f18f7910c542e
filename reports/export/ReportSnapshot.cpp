/*
 * Copies a report into one flat vector, row after row, and builds row maps from it on request. A
 * column's position ties together its key, its width and its values.
 */
#include "reports/export/ReportSnapshot.h"

#include "foundation/Strings.h"

ReportSnapshotPtr ReportSnapshot::take(ReportProtocol& source) {
    std::shared_ptr<ReportSnapshot> snapshot(new ReportSnapshot());
    snapshot->rowCount_ = source.reportRowsCount();
    snapshot->columns_ = source.reportColumns();
    snapshot->columnWidths_ = source.reportColumnWidths();
    snapshot->columnWidths_.resize(snapshot->columns_.size(), 0);
    snapshot->title_ = source.reportTitle();

    const std::size_t columnCount = snapshot->columns_.size();
    const std::vector<std::string> keys = snapshot->columns_.keys();
    std::vector<Value>& values = snapshot->values_;
    values.reserve(std::size_t(snapshot->rowCount_) * columnCount);
    for (std::uint64_t row = 0; row < snapshot->rowCount_; ++row) {
        // Appends to the values of the earlier rows. With 3 columns the vector holds 6 values
        // after row 1, so value(2, 0) is at index 6.
        source.reportRowValues(row, keys, values);
        // Exactly one value a column, whatever the source added.
        values.resize(std::size_t(row + 1) * columnCount);
    }
    return snapshot;
}

Dictionary ReportSnapshot::reportRow(std::uint64_t index) {
    Dictionary row;
    if (index >= rowCount_) return row;
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        const Value& cell = value(index, column);
        // A Nil cell gets no entry, as the protocol asks; reportRowFormatted() therefore formats
        // present values only.
        if (!cell.isNil()) row.set(columns_.at(column).first, cell);
    }
    return row;
}

Dictionary ReportSnapshot::reportRowFormatted(std::uint64_t index) {
    Dictionary row = reportRow(index);
    for (auto& [key, value] : row) value = Value(Strings::getString(value));
    return row;
}
