// The PDF export of a grid of N rows x 10 text columns, as Save PDF makes it: the report read
// whole, the bundle's page template filled with the grid's header and cells, every page laid
// out and written, through the shared generator on the main run loop. Beside it, in the same
// iterations (one after the other, so both see the same load), LibreOffice turns the same
// rows, as a CSV file, into a PDF with a profile of its own set up beforehand.
// - 1,000 rows in a fresh process: this program run again to make one report and end, as the
//   first export after the application starts. Goals: under a second of processor time
//   (goal_cpu_ms), and faster than LibreOffice.
// - 65,535 rows in this process: faster than LibreOffice, in time and in processor time.
// Each side's wall time (ms, peer_ms) and processor time, every thread and process of it
// (cpu_ms, peer_cpu_ms), their ratios (times_peer, cpu_times_peer: the goal is below 1), and
// the load average (1 minute) when the benchmark started and ended. For the fresh process,
// export_cpu_ms is what the export took of its processor time, the program's start aside.
// The 65,535 rows also say the pages made and the layout passes they took, and the processor
// time of the main thread, which writes the pages into the document (main_cpu_ms).
// STELVANE_BENCH_PDF=<folder> keeps the last report of each size there (grid-<rows>.pdf), to
// compare reports made before and after a change with pdftotext and pdftoppm.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "foundation/Theme.h"
#include "platform/dispatch/RunLoop.h"
#include "reports/export/ReportSnapshot.h"
#include "reports/pdf/PdfExport.h"
#include "reports/pdf/PdfReportGenerator.h"

namespace {

constexpr int kColumns = 10;

std::string cellText(std::uint64_t row, int column) { return "Item " + std::to_string(row) + "-" + std::to_string(column); }
std::string headerText(int column) { return "Column " + std::to_string(column); }

// The grid as the export reads it: Column1 ... Column10, each laid out 85 points wide.
class Grid final : public ReportProtocol {
public:
    explicit Grid(std::uint64_t rows) : rows_(rows) {}
    std::uint64_t reportRowsCount() override { return rows_; }
    Dictionary reportColumns() override {
        Dictionary columns;
        for (int c = 1; c <= kColumns; ++c) columns.set("Column" + std::to_string(c), Value(headerText(c)));
        return columns;
    }
    std::vector<float> reportColumnWidths() override { return std::vector<float>(kColumns, 85 + 15); }
    Dictionary reportRow(std::uint64_t index) override {
        Dictionary row;
        for (int c = 1; c <= kColumns; ++c) row.set("Column" + std::to_string(c), Value(cellText(index, c)));
        return row;
    }
    Dictionary reportRowFormatted(std::uint64_t index) override { return reportRow(index); }
    std::string reportTitle() override { return "Grid"; }

private:
    std::uint64_t rows_;
};

class Done final : public PdfReportGeneratorDelegate {
public:
    void reportsGenerator(PdfReportGenerator&, const Bytes& data) override {
        pdf = data;
        finished = true;
    }
    void reportsGenerator(PdfReportGenerator&, const NSError& error) override {
        failure = error.localizedDescription();
        finished = true;
    }
    Bytes pdf;
    std::string failure;
    bool finished = false;
};

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("stelvane-bench-pdf-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "out");
        return path;
    }();
    return folder;
}

void write(const Bytes& pdf, const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
}

void keep(const std::filesystem::path& pdf, std::uint64_t rows) {
    const char* folder = std::getenv("STELVANE_BENCH_PDF");
    if (folder && *folder) std::filesystem::copy_file(pdf, std::filesystem::path(folder) / ("grid-" + std::to_string(rows) + ".pdf"),
                                                      std::filesystem::copy_options::overwrite_existing);
}

double milliseconds(const timeval& time) { return double(time.tv_sec) * 1000 + double(time.tv_usec) / 1000; }

// Processor time, user and system, of this process (every thread) or of its children that
// have ended, in ms.
double processorMs(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

double threadMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

double loadAverage() {
    double load = 0;
    ::getloadavg(&load, 1);
    return load;
}

int pagesOf(const std::filesystem::path& pdf) {
    int pages = 0;
    if (FILE* pipe = ::popen(("qpdf --show-npages '" + pdf.string() + "' 2>/dev/null").c_str(), "r")) {
        if (std::fscanf(pipe, "%d", &pages) != 1) pages = 0;
        ::pclose(pipe);
    }
    return pages;
}

// One export of the grid to its end: the snapshot taken, the page template filled, the pages
// made. The PDF is empty when the report failed.
struct Export {
    Bytes pdf;
    std::string failure;
    std::uint64_t passes = 0;
    double mainMs = 0;  // processor time of the main thread
};

Export exportGrid(Grid& grid, const std::shared_ptr<PdfReportGenerator>& generator) {
    static const Theme theme = [] {
        Theme look;
        look.setToolbarColor(UIColor::colorWithRed(0.1, 0.3, 0.5, 1));
        look.setImageColor(UIColor::colorWithRed(0.9, 0.6, 0.2, 1));
        look.setRowBackColor(UIColor::colorWithRed(0.93, 0.95, 1, 1));
        return look;
    }();
    const double start = threadMs();
    const ReportSnapshotPtr report = ReportSnapshot::take(grid);
    auto pdf = std::make_shared<PdfExport>(report, report->columns(), report->columnWidths(), report->rowCount(), report->title());
    auto done = std::make_shared<Done>();
    pdf->generatePDF(theme, done, generator);
    while (!done->finished) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.01);
    return Export{std::move(done->pdf), std::move(done->failure), generator->passes(), threadMs() - start};
}

// The rows as the CSV LibreOffice reads.
std::filesystem::path csvOf(std::uint64_t rows) {
    const auto path = workFolder() / ("grid-" + std::to_string(rows) + ".csv");
    if (std::filesystem::exists(path)) return path;
    std::ofstream out(path);
    for (int c = 1; c <= kColumns; ++c) out << headerText(c) << (c < kColumns ? "," : "\n");
    for (std::uint64_t r = 0; r < rows; ++r)
        for (int c = 1; c <= kColumns; ++c) out << cellText(r, c) << (c < kColumns ? "," : "\n");
    return path;
}

std::string officeCommand(const std::filesystem::path& csv) {
    return "soffice -env:UserInstallation=file://" + (workFolder() / "profile").string() + " --headless --convert-to pdf --outdir '" +
           (workFolder() / "out").string() + "' '" + csv.string() + "' > /dev/null 2>&1";
}

// Runs the command and answers its wall and processor time (ms), or none when it failed.
struct Timed {
    double wallMs = 0, cpuMs = 0;
    bool ok = false;
};
Timed timed(const std::string& command) {
    const double cpu = processorMs(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = std::system(command.c_str()) == 0;
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            processorMs(RUSAGE_CHILDREN) - cpu, ok};
}

// What both sides took over the iterations, and the counters that say so.
struct Sides {
    double wall = 0, cpu = 0, peerWall = 0, peerCpu = 0, loadStart = loadAverage();
    void report(benchmark::State& state) const {
        const double n = double(state.iterations());
        state.counters["cpu_ms"] = cpu / n;
        state.counters["peer_ms"] = peerWall / n;
        state.counters["peer_cpu_ms"] = peerCpu / n;
        state.counters["times_peer"] = peerWall > 0 ? wall / peerWall : 0;
        state.counters["cpu_times_peer"] = peerCpu > 0 ? cpu / peerCpu : 0;
        state.counters["load_start"] = loadStart;
        state.counters["load_end"] = loadAverage();
    }
};

// The first export of a process that starts for it: this program with --export-once.
void BM_FreshProcessAgainstLibreOffice(benchmark::State& state) {
    const auto rows = std::uint64_t(state.range(0));
    const auto csv = csvOf(rows);
    if (!timed(officeCommand(csv)).ok) {  // sets up LibreOffice's profile
        state.SkipWithError("LibreOffice (soffice) did not run");
        return;
    }
    const auto pdf = workFolder() / ("fresh-" + std::to_string(rows) + ".pdf");
    const auto figures = workFolder() / "fresh.txt";
    const std::string ours = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --export-once " +
                             std::to_string(rows) + " '" + pdf.string() + "' > '" + figures.string() + "'";
    Sides sides;
    double exportCpu = 0;
    for (auto _ : state) {
        const Timed mine = timed(ours), office = timed(officeCommand(csv));
        double exportWall = 0, cpu = 0;
        std::ifstream read(figures);
        if (!mine.ok || !(read >> exportWall >> cpu)) {
            state.SkipWithError("the fresh process did not make its report");
            return;
        }
        if (!office.ok) {
            state.SkipWithError("LibreOffice failed");
            return;
        }
        state.SetIterationTime(mine.wallMs / 1000);
        sides.wall += mine.wallMs;
        sides.cpu += mine.cpuMs;
        sides.peerWall += office.wallMs;
        sides.peerCpu += office.cpuMs;
        exportCpu += cpu;
    }
    sides.report(state);
    state.counters["export_cpu_ms"] = exportCpu / double(state.iterations());
    state.counters["goal_cpu_ms"] = 1000;
    state.counters["pages"] = pagesOf(pdf);
    keep(pdf, rows);
}
BENCHMARK(BM_FreshProcessAgainstLibreOffice)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PdfExportAgainstLibreOffice(benchmark::State& state) {
    const auto rows = std::uint64_t(state.range(0));
    const auto csv = csvOf(rows);
    if (!timed(officeCommand(csv)).ok) {
        state.SkipWithError("LibreOffice (soffice) did not run");
        return;
    }
    Grid grid(rows);
    auto generator = std::make_shared<PdfReportGenerator>();
    Sides sides;
    Export last;
    for (auto _ : state) {
        const double cpu = processorMs(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        last = exportGrid(grid, generator);
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        sides.cpu += processorMs(RUSAGE_SELF) - cpu;
        sides.wall += wall;
        state.SetIterationTime(wall / 1000);
        const Timed office = timed(officeCommand(csv));
        if (last.pdf.empty() || !office.ok) {
            state.SkipWithError(!office.ok ? "LibreOffice failed" : ("the report failed: " + last.failure).c_str());
            return;
        }
        sides.peerWall += office.wallMs;
        sides.peerCpu += office.cpuMs;
    }
    sides.report(state);
    const auto pdf = workFolder() / ("grid-" + std::to_string(rows) + ".pdf");
    write(last.pdf, pdf);
    state.counters["pages"] = pagesOf(pdf);
    state.counters["peer_pages"] = pagesOf(workFolder() / "out" / csv.filename().replace_extension(".pdf"));
    state.counters["passes"] = double(last.passes);
    state.counters["main_cpu_ms"] = last.mainMs;
    state.SetItemsProcessed(state.iterations() * std::int64_t(rows));
    keep(pdf, rows);
}
BENCHMARK(BM_PdfExportAgainstLibreOffice)->Arg(65535)->Iterations(2)->Unit(benchmark::kMillisecond)->UseManualTime();

// --export-once ROWS PDF: one export in this fresh process, written to PDF; prints its wall
// and processor time (ms, every thread, from the start of the export).
int exportOnce(std::uint64_t rows, const char* path) {
    Grid grid(rows);
    const double cpu = processorMs(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    const Export done = exportGrid(grid, PdfReportGenerator::sharedGenerator());
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double used = processorMs(RUSAGE_SELF) - cpu;
    if (done.pdf.empty()) {
        std::fprintf(stderr, "the report failed: %s\n", done.failure.c_str());
        return 1;
    }
    write(done.pdf, path);
    std::printf("%.1f %.1f\n", wall, used);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--export-once") == 0) return exportOnce(std::strtoull(argv[2], nullptr, 10), argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(workFolder());
    return 0;
}
