// The PDF export of a grid of N rows x 10 text columns, as Save PDF makes it: the report read
// whole, the bundle's page template filled with the grid's header and cells, every page laid
// out and written, through the shared generator on the main run loop.
// - 1,000 rows: the goal is under a second (counter goal_ms);
// - 65,535 rows: beside it, in the same iterations, LibreOffice turning the same rows, as a
//   CSV file, into a PDF (counters peer_ms and times_peer; the goal is below 1). On a loaded
//   machine the processor time of each says more: cpu_ms (this process, every thread of it)
//   and peer_cpu_ms (LibreOffice's processes), with the load average (load) when it started.
// The counters also say the pages made and the layout passes they took: the cost follows the
// pages, not the rows tried on each. Pages are laid out on other threads and drawn into the PDF
// on the main thread, whose processor time (main_cpu_ms) bounds the report's.
// STELVANE_BENCH_PDF=<folder> keeps the last report of each size there (grid-<rows>.pdf), to
// compare reports made before and after a change with pdftotext and pdftoppm.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/PeerTiming.h"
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

void keep(const Bytes& pdf, std::uint64_t rows) {
    const char* folder = std::getenv("STELVANE_BENCH_PDF");
    if (!folder || !*folder) return;
    std::ofstream(std::filesystem::path(folder) / ("grid-" + std::to_string(rows) + ".pdf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
}

// Processor time, user and system, of this process or of its children that have ended, in ms.
double processorMs(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    auto ms = [](const timeval& time) { return double(time.tv_sec) * 1000 + double(time.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

int pagesOf(const Bytes& pdf) {
    const std::string path = (workFolder() / "count.pdf").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    int pages = 0;
    if (FILE* pipe = ::popen(("qpdf --show-npages '" + path + "'").c_str(), "r")) {
        if (std::fscanf(pipe, "%d", &pages) != 1) pages = 0;
        ::pclose(pipe);
    }
    return pages;
}

// One export of the grid to its end: the snapshot taken, the page template filled, the pages
// made. Answers the PDF, empty when the report failed.
struct Export {
    Bytes pdf;
    std::string failure;
    std::uint64_t passes = 0;
    double mainMs = 0;  // processor time of the main thread
};

double threadMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

Export exportGrid(Grid& grid, PdfReportGenerator& generator, const std::shared_ptr<PdfReportGenerator>& shared) {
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
    pdf->generatePDF(theme, done, shared);
    while (!done->finished) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.01);
    return Export{std::move(done->pdf), std::move(done->failure), generator.passes(), threadMs() - start};
}

void BM_PdfExport(benchmark::State& state) {
    const auto rows = std::uint64_t(state.range(0));
    Grid grid(rows);
    auto generator = std::make_shared<PdfReportGenerator>();
    Export last;
    for (auto _ : state) {
        last = exportGrid(grid, *generator, generator);
        if (last.pdf.empty()) {
            state.SkipWithError(("the report failed: " + last.failure).c_str());
            return;
        }
    }
    keep(last.pdf, rows);
    state.counters["goal_ms"] = 1000;
    state.counters["pages"] = pagesOf(last.pdf);
    state.counters["passes"] = double(last.passes);
    state.counters["main_cpu_ms"] = last.mainMs;
    state.SetItemsProcessed(state.iterations() * std::int64_t(rows));
}
BENCHMARK(BM_PdfExport)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows as CSV, converted by LibreOffice with a profile of its own set up beforehand.
void BM_PdfExportAgainstLibreOffice(benchmark::State& state) {
    const auto rows = std::uint64_t(state.range(0));
    const std::string csv = (workFolder() / "grid.csv").string();
    {
        std::ofstream out(csv);
        for (int c = 1; c <= kColumns; ++c) out << headerText(c) << (c < kColumns ? "," : "\n");
        for (std::uint64_t r = 0; r < rows; ++r)
            for (int c = 1; c <= kColumns; ++c) out << cellText(r, c) << (c < kColumns ? "," : "\n");
    }
    const std::string command = "soffice -env:UserInstallation=file://" + (workFolder() / "profile").string() +
                                " --headless --convert-to pdf --outdir '" + (workFolder() / "out").string() + "' '" + csv +
                                "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("LibreOffice (soffice) did not run");
        return;
    }
    Grid grid(rows);
    auto generator = std::make_shared<PdfReportGenerator>();
    Export last;
    bool officeFailed = false;
    double load = 0, cpu = 0, peerCpu = 0;
    ::getloadavg(&load, 1);
    timeAgainstPeer(
        state,
        [&] {
            const double start = processorMs(RUSAGE_SELF);
            last = exportGrid(grid, *generator, generator);
            cpu += processorMs(RUSAGE_SELF) - start;
        },
        [&] {
            const double start = processorMs(RUSAGE_CHILDREN);
            officeFailed = std::system(command.c_str()) != 0 || officeFailed;
            peerCpu += processorMs(RUSAGE_CHILDREN) - start;
        });
    if (last.pdf.empty() || officeFailed) {
        state.SkipWithError(officeFailed ? "LibreOffice failed" : ("the report failed: " + last.failure).c_str());
        return;
    }
    std::ifstream file(workFolder() / "out" / "grid.pdf", std::ios::binary);
    const Bytes office((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    state.counters["pages"] = pagesOf(last.pdf);
    state.counters["peer_pages"] = pagesOf(office);
    keep(last.pdf, rows);
    state.counters["passes"] = double(last.passes);
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["main_cpu_ms"] = last.mainMs;
    state.counters["peer_cpu_ms"] = peerCpu / double(state.iterations());
    state.counters["load"] = load;
    state.SetItemsProcessed(state.iterations() * std::int64_t(rows));
}
BENCHMARK(BM_PdfExportAgainstLibreOffice)->Arg(65535)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(workFolder());
    return 0;
}
