// A column grid of 5,000 bridge rows by 8 columns on a 1024x768 pad, and its CSV text.
//
// Scrolling: each frame moves the content one screen, lets the column row view fill the rows
// that came into view (disclosure, row image and eight labels, found again by tag on reused
// cells), lays them out and draws the window. Its peer, measured in the same iterations, is the
// plain label grid of grid_scroll: a frame should take at most 1.5 times a frame of plain
// labels (times_peer).
//
// CSV: the mail button's text of the same table, next to the CSV writer writing the same
// cells into memory in the same iterations: at most 1.5 times the writer (times_peer).

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/GridScreenWindow.h"
#include "bench/PeerTiming.h"
#include "bench/PlainLabelGrid.h"
#include "reports/csv/CSVWriter.h"
#include "screens/TableCsvText.h"
#include "screens/TableDataController.h"

namespace {

constexpr int kRows = 5000;
constexpr int kColumns = 8;

// Short names, numbers and quoted texts, about as long as the plain grid's labels; the cells of each row come in reverse
// order, as the bridge may send them.
ResponseTablePtr makeTable() {
    auto table = std::make_shared<ResponseTable>();
    for (int c = 0; c < kColumns; ++c) {
        auto column = std::make_shared<ResponseColumn>();
        column->Name = "Column" + std::to_string(c + 1);
        column->Header = "Column " + std::to_string(c + 1);
        column->Length = std::uint64_t(8 + 2 * c);
        column->Order = std::uint64_t(c + 1);
        column->Hide = "N";
        table->Columns.push_back(column);
    }
    table->Rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        auto row = std::make_shared<ResponseRow>();
        for (int c = kColumns; c >= 1; --c) {
            Value value = c % 3 == 0 ? Value(std::int64_t(r) * 37 + c)
                          : c % 3 == 1 ? Value("t_" + std::to_string(r))
                                       : Value("\"q\" " + std::to_string(r % 1000));
            row->Columns.push_back({.Column = std::uint64_t(c), .Value = std::move(value)});
        }
        table->Rows.push_back(row);
    }
    return table;
}

const ResponseTablePtr& sharedTable() {
    static const ResponseTablePtr table = makeTable();
    return table;
}

// Every row of the table, loaded at once.
class ColumnRows : public TableDataController {
public:
    void loadData(const ParentPtr&) override {
        setTable(sharedTable());
        Array rows;
        rows.reserve(kRows);
        for (const ResponseRowPtr& row : sharedTable()->Rows) rows.emplace_back(row);
        setRows(std::move(rows));
    }
    std::optional<std::string> getImage() override { return std::string("tables"); }
};

void BM_ColumnsScrollFrame(benchmark::State& state) {
    GridScreenWindow::prepareApplication();
    registerClass(Class<Object>::of<ColumnRows>("ColumnRows"));
    GridScreenWindow columns("ColumnRows", "ListSelectColumnsRowViewController", {4, 35});
    PlainLabelGrid plain;
    if (columns.rows() != std::uint64_t(kRows)) state.SkipWithError("the screen did not load its rows");
    Bitmap bitmap(1024, 768);
    timeAgainstPeer(
        state,
        [&] {
            columns.frame(bitmap);
            benchmark::DoNotOptimize(bitmap.surface());
        },
        [&] {
            plain.frame(bitmap);
            benchmark::DoNotOptimize(bitmap.surface());
        });
    state.SetLabel("5000 x 8 column grid, one screen a frame; peer: the 1000 x 8 label grid");
}
BENCHMARK(BM_ColumnsScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ColumnsCsvText(benchmark::State& state) {
    const std::vector<ResponseTablePtr> tables = {sharedTable()};
    std::size_t written = 0;
    timeAgainstPeer(
        state,
        [&] {
            // Copied from the answer, then built, as the mail button does.
            const std::string text = TableCsvText(tables).build();
            written = text.size();
            benchmark::DoNotOptimize(text.data());
        },
        [&] {
            CSVWriter writer(CSVOutputStream::toMemory(), "UTF-8", u',');
            for (const ResponseColumnPtr& column : sharedTable()->Columns) writer.writeField(*column->Header);
            writer.finishLine();
            for (const ResponseRowPtr& row : sharedTable()->Rows) {
                for (auto cell = row->Columns.rbegin(); cell != row->Columns.rend(); ++cell) writer.writeField(cell->Value);
                writer.finishLine();
            }
            benchmark::DoNotOptimize(writer.closeStream());
        });
    state.counters["bytes"] = benchmark::Counter(double(written));
    state.SetLabel("5000 x 8 table as the mail's CSV; peer: the CSV writer on the same cells");
}
BENCHMARK(BM_ColumnsCsvText)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
