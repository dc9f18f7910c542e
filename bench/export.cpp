// The export road on a grid of N rows x 10 text columns held as a bridge answer (a
// ResponseTable): the report read whole on the main queue, then the spreadsheet or the CSV
// made from it; and the whole save as the screens run it, from the tap on Save to the file. Next to each, in the same run: the bare spreadsheet writer building and
// writing the same cells (the floor of bench/xls.cpp), and Python's csv.writer on the same
// rows (bench/csv.py). bench/export.sh adds LibreOffice turning the same CSV into .xls.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/PeerTiming.h"
#include "bridge/ResponseTable.h"
#include "foundation/FileInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NSFileManager.h"
#include "reports/csv/CSVWriter.h"
#include "reports/export/ExportCode.h"
#include "reports/exportscreens/ReportController.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/ui/UIViewController.h"
#include "reports/export/CsvExport.h"
#include "reports/export/ReportSnapshot.h"
#include "reports/exportscreens/TableReportDataSource.h"
#include "reports/export/XlsExport.h"
#include "reports/xls/XlsWorkBook.h"
#include "screens/BaseDataController.h"

#ifndef STELVANE_SOURCE_DIR
#define STELVANE_SOURCE_DIR "."
#endif

namespace {

constexpr int Columns = 10;

// The same texts bench/xls.cpp writes and bench/export.sh puts in its CSV file.
std::string CellText(int row, int column) { return "Item " + std::to_string(row) + "-" + std::to_string(column); }
std::string HeaderText(int column) { return "Column " + std::to_string(column + 1); }

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("stelvane-bench-export-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// A grid screen over a table of `rows` rows, as the share button finds it.
struct Grid {
    explicit Grid(int rows) {
        auto table = std::make_shared<ResponseTable>();
        for (int c = 0; c < Columns; ++c) {
            auto column = std::make_shared<ResponseColumn>();
            column->Name = "C" + std::to_string(c);
            column->Header = HeaderText(c);
            column->Order = std::uint64_t(c);
            column->Hide = "N";
            table->Columns.push_back(column);
        }
        table->Rows.reserve(std::size_t(rows));
        for (int r = 0; r < rows; ++r) {
            auto row = std::make_shared<ResponseRow>();
            row->Order = std::uint64_t(r);
            for (int c = 0; c < Columns; ++c) row->Columns.push_back(ResponseRowColumn{std::uint64_t(c), Value(CellText(r, c))});
            table->Rows.push_back(std::move(row));
        }
        screen->setTitle("Grid");
        dataController->setTable(table);
        dataController->setViewController(screen);
        Dictionary widths;
        for (int c = 0; c < Columns; ++c) widths.set("C" + std::to_string(c), Value(100.0));
        source = std::make_shared<TableReportDataSource>(dataController, [widths] { return widths; });
    }
    std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
    std::shared_ptr<BaseDataController> dataController = std::make_shared<BaseDataController>();
    std::shared_ptr<TableReportDataSource> source;
};

Grid& gridOf(int rows) {
    static std::map<int, std::unique_ptr<Grid>> grids;
    auto& grid = grids[rows];
    if (!grid) grid = std::make_unique<Grid>(rows);
    return *grid;
}

// What the main queue spends when the user starts an export: the report read whole.
void BM_ReportSnapshot(benchmark::State& state) {
    Grid& grid = gridOf(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ReportSnapshot::take(*grid.source));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReportSnapshot)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_ExportXls(benchmark::State& state) {
    Grid& grid = gridOf(int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto report = ReportSnapshot::take(*grid.source);
        NSError error;
        auto data = XlsExport::toExcelData(*report, &error);
        if (!data) {
            state.SkipWithError(error.description().c_str());
            break;
        }
        bytes = data->size();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ExportXls)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

// The bare spreadsheet writer: bench/xls.cpp's workbook, built from prepared texts and written
// to a file. Answers the workbook's error, empty when it wrote the file.
std::string bareXls(int rows, const std::string& path) {
    XlsWorkBook book;
    XlsWorkSheet sheet = book.workSheetWithName("Grid");
    for (int c = 0; c < Columns; ++c) sheet.width(2944, std::size_t(c));
    XlsFont font = book.font("Verdana");
    font.setBoldStyle(0);
    XlsExtendedFormat header = book.extendedFormat(font);
    for (int c = 0; c < Columns; ++c) sheet.label(HeaderText(c), 0, std::size_t(c), header);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < Columns; ++c) sheet.label(CellText(r, c), std::size_t(r + 1), std::size_t(c));
    return book.writeFile(path) == 0 ? std::string() : book.lastError();
}

// The floor.
void BM_XlsBareWriter(benchmark::State& state) {
    const int rows = int(state.range(0));
    const std::string path = (workFolder() / "bare.xls").string();
    for (auto _ : state) {
        if (const std::string error = bareXls(rows, path); !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_XlsBareWriter)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
    Grid& grid = gridOf(int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto report = ReportSnapshot::take(*grid.source);
        const std::string text = CsvExport::toCSV(*report);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ExportCsv)->Arg(65535)->Unit(benchmark::kMillisecond);

// Python's csv.writer on the same header and rows, timed inside Python (best of three).
void BM_PythonCsvWriter(benchmark::State& state) {
    const int rows = int(state.range(0));
    const std::string json = (workFolder() / ("rows" + std::to_string(rows) + ".json")).string();
    if (!std::filesystem::exists(json)) {
        Array lines;
        Array header;
        for (int c = 0; c < Columns; ++c) header.emplace_back(HeaderText(c));
        lines.emplace_back(std::move(header));
        for (int r = 0; r < rows; ++r) {
            Array line;
            for (int c = 0; c < Columns; ++c) line.emplace_back(CellText(r, c));
            lines.emplace_back(std::move(line));
        }
        std::ofstream(json) << *Value(std::move(lines)).toJSON();
    }
    const std::string command = "/usr/bin/python3 -I " STELVANE_SOURCE_DIR "/bench/csv.py write '" + json + "' '" +
                                (workFolder() / "python.csv").string() + "'";
    for (auto _ : state) {
        double seconds = -1;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char line[128] = {};
            const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
            if (::pclose(pipe) == 0 && read) seconds = std::atof(line);
        }
        if (seconds < 0) {
            state.SkipWithError("python3 failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_PythonCsvWriter)->Arg(65535)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The grid screen as the export meets it after the tap on Save: the bytes written atomically to
// the chosen path and synced to the disk, as the grid screen writes them, or (not durable) just
// written; no dialog, alert or indicator to draw.
class SavingScreen final : public ExportGridScreen {
public:
    explicit SavingScreen(bool durable) : durable_(durable) {}
    UIViewControllerPtr exportViewController() override { return nullptr; }
    void showExportMenu(const ExportMenu&, std::function<void(std::size_t)>) override {}
    void dismissPopup() override {}
    void showFileBrowser(bool, const std::string&, const std::string&, const std::string&,
                         std::function<void(const FileInfoPtr&)>) override {}
    void saveFile(const std::string& name, const Bytes& data, bool, std::weak_ptr<UIAlertViewDelegate>,
                  std::function<void()>) override {
        written = NSFileManager::defaultManager().writeData(name, data, durable_, nullptr);
        saved = true;
    }
    std::function<void()> showHud() override { return {}; }
    bool saved = false;
    bool written = false;

private:
    bool durable_;
};

// The bare CSV writer on the same rows, texts made beforehand, into a file.
void bareCsv(int rows, const std::string& path) {
    auto writer = CSVWriter::forWritingToCSVFile(path);
    for (int c = 0; c < Columns; ++c) writer->writeField(Value(HeaderText(c)));
    writer->finishLine();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < Columns; ++c) writer->writeField(Value(CellText(r, c)));
        writer->finishLine();
    }
    writer->closeStream();
}

void syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file written under a temporary name put on the disk as the screens' atomic save puts its
// own: the file synced, renamed to its name, and its folder synced.
void renameOnDisk(const std::string& temporary, const std::string& path) {
    syncPath(temporary, 0);
    std::filesystem::rename(temporary, path);
    syncPath(std::filesystem::path(path).parent_path().string(), O_DIRECTORY);
}

// From the tap on Save (the dialog handing the chosen file to the export) to the file on disk:
// the report read whole on the main queue, the document made on the global queue, saved back
// on the main queue. Beside it, in the same iterations, the bare writer on the same rows
// (counters peer_ms and times_peer; the goal is at most 1.3).
// - synced:1, the save as the screens make it: on both sides the file written under another
//   name, synced to the disk, renamed, and its folder synced. On a busy machine the syncs wait
//   for whatever else the disk is flushing (runs of the same save took from 0.66 to 11 times
//   what the writer took), which is neither side's work.
// - synced:0, the same without the syncs on either side: the work of the save alone.
// Both start warm: the first saves of a process take several times what the next take (every
// page of the report, the document and the file's cache is memory the process touches for
// the first time), and a run of one or two timed iterations counted them.
void BM_SaveThroughTheScreens(benchmark::State& state) {
    const bool xls = state.range(0) == 1;
    const int rows = int(state.range(1));
    const bool synced = state.range(2) == 1;
    Grid& grid = gridOf(rows);
    const std::string path = (workFolder() / (xls ? "grid.xls" : "grid.csv")).string();
    const std::string barePath = (workFolder() / (xls ? "bare.xls" : "bare.csv")).string();
    auto screen = std::make_shared<SavingScreen>(synced);
    auto controller = std::make_shared<ReportController>(screen, grid.source);
    controller->setLastClickedButton(xls ? ExportCode::SaveXLS : ExportCode::SaveCSV);
    const auto file = std::make_shared<FileInfo>(std::filesystem::path(path).filename().string(), false, nullptr, path);
    timeAgainstPeer(
        state,
        [&] {
            screen->saved = false;
            controller->fileBrowseCompleted(file);
            while (!screen->saved) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.001);
        },
        [&] {
            const std::string written = synced ? barePath + ".new" : barePath;
            if (xls) bareXls(rows, written);
            else bareCsv(rows, written);
            if (synced) renameOnDisk(written, barePath);
        });
    if (!screen->written) {
        state.SkipWithError("the save wrote no file");
        return;
    }
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SaveThroughTheScreens)
    ->ArgNames({"xls", "rows", "synced"})
    ->Args({0, 65535, 1})
    ->Args({0, 65535, 0})
    ->Args({1, 65535, 1})
    ->Args({1, 65535, 0})
    ->MinWarmUpTime(1)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // The spreadsheet's temporary folders go under a home of the benchmark's own.
    setHomeDirectory((workFolder() / "home").string());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(workFolder());
    return 0;
}
