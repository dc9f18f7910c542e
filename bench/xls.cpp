// Building and writing a grid export workbook: a bold header row and N rows of 10 text
// columns, written to a file. bench/xls.sh runs it next to LibreOffice converting the same
// data from CSV, and reports the ratio.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "reports/xls/XlsWorkBook.h"

namespace {

constexpr int Columns = 10;

// The same texts bench/xls.sh puts in its CSV file.
std::string CellText(int row, int column) {
    return "Item " + std::to_string(row) + "-" + std::to_string(column);
}

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_XlsBuildAndWrite(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string path = "/tmp/stelvane-bench-xls-" + std::to_string(getpid()) + ".xls";
    long bytes = 0;
    for (auto _ : state) {
        XlsWorkBook book;
        XlsWorkSheet sheet = book.workSheetWithName("Grid");
        for (int c = 0; c < Columns; ++c) sheet.width(2944, static_cast<std::size_t>(c));
        XlsFont font = book.font("Verdana");
        font.setBoldStyle(0);
        XlsExtendedFormat header = book.extendedFormat(font);
        for (int c = 0; c < Columns; ++c) sheet.label("Column " + std::to_string(c + 1), 0, static_cast<std::size_t>(c), header);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < Columns; ++c) sheet.label(CellText(r, c), static_cast<std::size_t>(r + 1), static_cast<std::size_t>(c));
        }
        if (book.writeFile(path) != 0) {
            state.SkipWithError(book.lastError().c_str());
            break;
        }
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            std::fseek(file, 0, SEEK_END);
            bytes = std::ftell(file);
            std::fclose(file);
        }
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations() * rows), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_XlsBuildAndWrite)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
