#include "reports/export/CsvExport.h"

#include <algorithm>

#include "reports/csv/CSVWriter.h"

namespace {

// Bytes a value takes in the document, about: a text and its delimiter, a number's longest
// decimal text.
std::size_t lengthOf(const Value& value) {
    if (value.isString()) return value.asString().size() + 1;
    return value.isNil() ? 1 : 25;
}

}  // namespace

Bytes CsvExport::toCSVData(ReportProtocol& report) {
    const std::uint64_t rowCount = report.reportRowsCount();
    const Dictionary columns = report.reportColumns();
    const std::vector<std::string> keys = columns.keys();
    std::vector<Value> values;
    values.reserve(keys.size());

    // Room for the whole document, guessed from the header and the first rows with plenty
    // over: room never written costs no memory, while running out copies what was written.
    std::size_t length = 64 * 1024;
    for (const auto& [key, header] : columns) length += lengthOf(header) + 2;
    const std::uint64_t sampled = std::min<std::uint64_t>(rowCount, 64);
    std::size_t sample = 0;
    for (std::uint64_t row = 0; row < sampled; ++row) {
        values.clear();
        report.reportRowValues(row, keys, values);
        for (const Value& value : values) sample += lengthOf(value) + 2;
    }
    if (sampled > 0) length += std::size_t(double(sample) / double(sampled) * double(rowCount) * 1.5);

    auto stream = CSVOutputStream::toBytes(length);
    CSVWriter writer(stream, "UTF-8", u',');
    for (const auto& [key, header] : columns) writer.writeField(header);
    writer.finishLine();
    for (std::uint64_t row = 0; row < rowCount; ++row) {
        values.clear();
        report.reportRowValues(row, keys, values);
        // Exactly one field a column, whatever the report gave.
        values.resize(keys.size());
        for (const Value& value : values) writer.writeField(value);
        writer.finishLine();
    }
    writer.closeStream();
    return stream->takeBytes();
}
