// The export road on a grid of N rows x 10 text columns held as a bridge answer (a
// ResponseTable): the report read whole on the main queue into a snapshot and the spreadsheet
// made from it, or the CSV written straight from the grid; and the whole save as the screens
// run it, from the tap on Save to the file. Next to each, in the same run: the bare
// spreadsheet writer building and writing the same cells (the floor of bench/xls.cpp), the bare
// CSV writer, and Python's csv.writer on the same rows (bench/csv.py). bench/export.sh adds
// LibreOffice turning the same CSV into .xls.

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bridge/ResponseTable.h"
#include "foundation/FileInfo.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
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
        const Bytes data = CsvExport::toCSVData(*grid.source);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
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

// The grid screen as the export meets it after the tap on Save: the bytes written to the
// chosen path, atomically and synced to the disk as the grid screen writes them, or (`sync`
// false) only written; no dialog, alert or indicator to draw.
class SavingScreen final : public ExportGridScreen {
public:
    explicit SavingScreen(bool sync) : sync_(sync) {}
    UIViewControllerPtr exportViewController() override { return nullptr; }
    void showExportMenu(const ExportMenu&, std::function<void(std::size_t)>) override {}
    void dismissPopup() override {}
    void showFileBrowser(bool, const std::string&, const std::string&, const std::string&,
                         std::function<void(const FileInfoPtr&)>) override {}
    void saveFile(const std::string& name, const Bytes& data, bool, std::weak_ptr<UIAlertViewDelegate>,
                  std::function<void()>) override {
        written = NSFileManager::defaultManager().writeData(name, data, sync_, nullptr);
        saved = true;
    }
    std::function<void()> showHud() override { return {}; }
    bool saved = false;
    bool written = false;

private:
    bool sync_;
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

// The file's data and its name on the disk, as the screens' atomic save leaves them.
void syncToDisk(const std::string& path) {
    syncPath(path, 0);
    syncPath(std::filesystem::path(path).parent_path().string(), O_DIRECTORY);
}

void bareSave(bool xls, int rows, const std::string& path, bool sync) {
    if (xls) bareXls(rows, path);
    else bareCsv(rows, path);
    if (sync) syncToDisk(path);
}

// From the tap on Save (the dialog handing the chosen file to the export) to the file: for
// XLS the report read whole on the main queue, the document made on the global queue, saved
// back on the main queue; for CSV the document written on the main queue and saved. Beside
// it, in the same iterations, the bare writer on the same rows: times_peer is ours over the
// bare writer's time (goal: at most 1.3) over every iteration, first_times_peer the same for
// the first iteration alone, the first save in the process, which finds no memory the
// process used before. With `sync`, both files are synced to the disk with their folders, as
// the screens' save syncs its own: on a machine whose disk is busy flushing, those syncs can
// take longer than everything else, so the figure without them is given too.
void BM_SaveThroughTheScreens(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const bool xls = state.range(0) == 1;
    const int rows = int(state.range(1));
    const bool sync = state.range(2) == 1;
    Grid& grid = gridOf(rows);
    const std::string path = (workFolder() / (xls ? "grid.xls" : "grid.csv")).string();
    const std::string barePath = (workFolder() / (xls ? "bare.xls" : "bare.csv")).string();
    auto screen = std::make_shared<SavingScreen>(sync);
    auto controller = std::make_shared<ReportController>(screen, grid.source);
    controller->setLastClickedButton(xls ? ExportCode::SaveXLS : ExportCode::SaveCSV);
    const auto file = std::make_shared<FileInfo>(std::filesystem::path(path).filename().string(), false, nullptr, path);
    auto save = [&] {
        const auto start = Clock::now();
        screen->saved = false;
        controller->fileBrowseCompleted(file);
        while (!screen->saved) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.001);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto saveBare = [&] {
        const auto start = Clock::now();
        bareSave(xls, rows, barePath, sync);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // What making the work folder left for the disk is not the first sync's to pay.
    syncToDisk(workFolder().string());
    double ours = 0, bare = 0, firstRatio = 0;
    bool bareFirst = false;
    for (auto _ : state) {
        // Every other iteration the bare writer goes first: a sync also flushes what the other
        // side left behind.
        double seconds, bareSeconds;
        if (bareFirst) bareSeconds = saveBare(), seconds = save();
        else seconds = save(), bareSeconds = saveBare();
        bareFirst = !bareFirst;
        if (ours == 0) firstRatio = bareSeconds > 0 ? seconds / bareSeconds : 0;
        ours += seconds;
        bare += bareSeconds;
        state.SetIterationTime(seconds);
    }
    if (!screen->written) {
        state.SkipWithError("the save wrote no file");
        return;
    }
    const double ratio = bare > 0 ? ours / bare : 0;
    state.counters["peer_ms"] = 1000 * bare / double(state.iterations());
    state.counters["times_peer"] = ratio;
    state.counters["first_times_peer"] = firstRatio;
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    state.counters["goal"] = 1.3;
    state.SetLabel(std::string(sync ? "synced to disk" : "not synced") + ", goal at most 1.3x the bare writer: " +
                   (ratio <= 1.3 ? "met" : "MISSED"));
    state.SetItemsProcessed(state.iterations() * rows);
}
// Fixed iterations, so that the first save, which the bench would otherwise run alone to
// size its iterations and then drop, is counted.
BENCHMARK(BM_SaveThroughTheScreens)
    ->ArgNames({"xls", "rows", "sync"})
    ->Args({0, 65535, 1})
    ->Args({0, 65535, 0})
    ->Args({1, 65535, 1})
    ->Args({1, 65535, 0})
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Where a save's time goes, step by step, each step as the screens run it but one after the
// other on this thread: the report read whole, the document made, the bytes written, then
// synced with the folder; and the bare writer's writing and syncing. Counters in ms.
void BM_SaveSteps(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const bool xls = state.range(0) == 1;
    const int rows = int(state.range(1));
    Grid& grid = gridOf(rows);
    const std::string path = (workFolder() / (xls ? "steps.xls" : "steps.csv")).string();
    const std::string barePath = (workFolder() / (xls ? "bare-steps.xls" : "bare-steps.csv")).string();
    enum Step { Snapshot, Document, Write, Sync, BareWrite, BareSync, Steps };
    static const char* const names[Steps] = {"snapshot_ms", "document_ms", "write_ms", "sync_ms", "bare_write_ms", "bare_sync_ms"};
    double total[Steps] = {};
    for (auto _ : state) {
        Clock::time_point mark = Clock::now();
        auto lap = [&](Step step) {
            const Clock::time_point now = Clock::now();
            total[step] += std::chrono::duration<double, std::milli>(now - mark).count();
            mark = now;
        };
        {
            // A CSV save writes its document from the grid itself, without a snapshot.
            auto report = xls ? ReportSnapshot::take(*grid.source) : nullptr;
            lap(Snapshot);
            NSError error;
            std::optional<Bytes> bytes = xls ? XlsExport::toExcelData(*report, &error) : CsvExport::toCSVData(*grid.source);
            lap(Document);
            if (!bytes || !NSFileManager::defaultManager().writeData(path, *bytes, false, &error)) {
                state.SkipWithError(error.description().c_str());
                return;
            }
            lap(Write);
            syncToDisk(path);
            lap(Sync);
        }
        bareSave(xls, rows, barePath, false);
        lap(BareWrite);
        syncToDisk(barePath);
        lap(BareSync);
    }
    for (int step = 0; step < Steps; ++step) state.counters[names[step]] = total[step] / double(state.iterations());
}
BENCHMARK(BM_SaveSteps)->ArgNames({"xls", "rows"})->Args({0, 65535})->Args({1, 65535})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The spreadsheet's temporary folders go under a home of the benchmark's own.
    setHomeDirectory((workFolder() / "home").string());
    // The application's queues are running long before the user saves a grid: their threads
    // are not the first save's to start.
    DispatchSemaphore started;
    DispatchQueue::global(DispatchQueue::Priority::High)->async([&started] { started.signal(); });
    started.wait();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(workFolder());
    return 0;
}
