#include "reports/export/CsvExport.h"

#include "reports/csv/CSVWriter.h"
#include "reports/export/ReportSnapshot.h"

std::string CsvExport::toCSV(const ReportSnapshot& report) {
    auto stream = CSVOutputStream::toMemory();
    {
        CSVWriter writer(stream, "UTF-8", u',');
        for (const auto& [key, header] : report.columns()) writer.writeField(header);
        writer.finishLine();
        const std::size_t columns = report.columnCount();
        for (std::uint64_t row = 0; row < report.rowCount(); ++row) {
            for (std::size_t column = 0; column < columns; ++column) writer.writeField(report.value(row, column));
            writer.finishLine();
        }
        writer.closeStream();
    }
    return stream->takeMemoryContents();
}
