// The PDF report of a 1,000-row grid of 10 columns on 1000 x 800 pages, in pages per second:
// - where 100 rows fit a page (each page is committed at its first pass) and where 60 do
//   (each page searches: 100, 50, 51 ... 61, 60), with the layout passes counted;
// - the floor: the same committed pages, their header, content and footer documents laid out
//   and drawn once each into one PDF context, no search and no template (goal: the report at
//   most 1.5 times the floor where 100 fit);
// - LibreOffice, headless, printing the same table as one HTML file to PDF (the peer; slower).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/dispatch/RunLoop.h"
#include "platform/graphics/PDFContext.h"
#include "platform/web/HTMLDocument.h"
#include "reports/mustache/Mustache.h"
#include "reports/pdf/PdfExport.h"
#include "reports/pdf/PdfReportGenerator.h"

namespace {

constexpr int kRows = 1000;
constexpr int kColumns = 10;

std::string cellText(int row, int column) { return "Item " + std::to_string(row) + "-" + std::to_string(column); }

class Grid final : public ReportProtocol {
public:
    std::uint64_t reportRowsCount() override { return kRows; }
    Dictionary reportColumns() override {
        Dictionary columns;
        for (int c = 1; c <= kColumns; ++c) columns.set("Column" + std::to_string(c), Value("Column " + std::to_string(c)));
        return columns;
    }
    std::vector<float> reportColumnWidths() override { return std::vector<float>(kColumns, 80); }
    Dictionary reportRow(std::uint64_t index) override { return reportRowFormatted(index); }
    Dictionary reportRowFormatted(std::uint64_t index) override {
        Dictionary row;
        for (int c = 1; c <= kColumns; ++c) row.set("Column" + std::to_string(c), Value(cellText(int(index), c)));
        return row;
    }
    std::string reportTitle() override { return "Grid"; }
};

// Rows `rowHeight` points tall under a 40-point footer: the content area of a page holds
// (679 / rowHeight) rows with the header row: 100 items at 6, 60 at 11.
std::string style(int rowHeight) {
    return "<style>body{margin:0;font-family:'DejaVu Sans'} table{border-collapse:collapse}"
           " td,th{padding:0;font-size:5px;line-height:5px;border:0} tr{height:" +
           std::to_string(rowHeight) + "px} .footer{height:40px;font-size:8px}</style>";
}

std::string pageTemplate(int rowHeight) {
    return "<html><head>" + style(rowHeight) +
           "</head><body>{{#documentHeader}}{{/documentHeader}}{{#pageHeader}}{{/pageHeader}}"
           "{{#pageContent}}<table><tr>{{{Header}}}</tr>{{#items}}<tr>{{{Content}}}</tr>{{/items}}</table>{{/pageContent}}"
           "{{#pageFooter}}<div class=\"footer\">Page {{pageNumber}}</div>{{/pageFooter}}</body></html>";
}

class Done final : public PdfReportGeneratorDelegate {
public:
    void reportsGenerator(PdfReportGenerator&, const Bytes& data) override { pdf = data; finished = true; }
    void reportsGenerator(PdfReportGenerator&, const NSError& error) override {
        std::fprintf(stderr, "report failed: %s\n", error.localizedDescription().c_str());
        finished = true;
    }
    Bytes pdf;
    bool finished = false;
};

int pagesOf(const Bytes& pdf) {
    const std::string path = "/tmp/stelvane-bench-pdf-" + std::to_string(getpid()) + ".pdf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    FILE* pipe = popen(("qpdf --show-npages " + path).c_str(), "r");
    int pages = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%d", &pages) != 1) pages = 0;
        pclose(pipe);
    }
    std::filesystem::remove(path);
    return pages;
}

void BM_PdfReport(benchmark::State& state) {
    const int rowHeight = int(state.range(0));
    auto grid = std::make_shared<Grid>();
    auto pdf = std::make_shared<PdfExport>(grid, grid->reportColumns(), grid->reportColumnWidths(), kRows, "Grid");
    Theme theme;
    theme.setToolbarColor(UIColor::colorWithRed(0.1, 0.3, 0.5, 1));
    theme.setImageColor(UIColor::colorWithRed(0.9, 0.6, 0.2, 1));
    pdf->makeReportParameters(theme);
    const std::string page = pdf->htmlTemplate(pageTemplate(rowHeight));
    auto generator = std::make_shared<PdfReportGenerator>();
    int pages = 0;
    std::uint64_t passes = 0;
    for (auto _ : state) {
        auto done = std::make_shared<Done>();
        NSError error;
        generator->createReportWithName1("", page, PdfExport::kItemsPerPage, kRows, 1, pdf, done, &error, 800);
        while (!done->finished) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.01);
        state.PauseTiming();
        pages = pagesOf(done->pdf);
        passes = generator->passes();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["passes"] = double(passes);
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The committed pages of the 100-row case, each document laid out and drawn once.
void BM_PdfReportFloor(benchmark::State& state) {
    const std::string head = "<html><head>" + style(6) + "</head><body>";
    std::vector<std::string> contents;
    for (int first = 0; first < kRows; first += 100) {
        std::string table = head + "<table><tr>";
        for (int c = 1; c <= kColumns; ++c) table += "<th style=\"width:80.000000px;\">Column " + std::to_string(c) + " </th>";
        table += "</tr>";
        for (int row = first; row < first + 100; ++row) {
            table += "<tr>";
            for (int c = 1; c <= kColumns; ++c) table += "<td style=\"width:80.000000px;\">" + Mustache::escapeHTML(cellText(row, c)) + "</td>";
            table += "</tr>";
        }
        contents.push_back(table + "</table></body></html>");
    }
    int pages = 0;
    for (auto _ : state) {
        auto bytes = std::make_shared<Bytes>();
        PDFContext document(bytes, CGRectMake(0, 0, 1000, 800));
        for (std::size_t i = 0; i < contents.size(); ++i) {
            document.beginPage();
            HTMLDocument header(head + "</body></html>", std::nullopt);
            header.layout(960);
            header.draw(document.context(), CGRectMake(0, 0, 960, 21), CGPointMake(20, 20));
            HTMLDocument content(contents[i], std::nullopt);
            const CGSize size = content.layout(960);
            content.draw(document.context(), CGRectMake(0, 0, 960, size.height), CGPointMake(20, 41));
            HTMLDocument footer(head + "<div class=\"footer\">Page " + std::to_string(i + 1) + "</div></body></html>", std::nullopt);
            footer.layout(920);
            footer.draw(document.context(), CGRectMake(0, 0, 920, 60), CGPointMake(40, 720));
        }
        document.close();
        pages = document.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// LibreOffice printing the same table, as one HTML page, to PDF; a profile set up beforehand.
void BM_LibreOfficeHTMLToPDF(benchmark::State& state) {
    const std::string work = "/tmp/stelvane-bench-office-" + std::to_string(getpid());
    std::filesystem::create_directories(work + "/out");
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body><table><tr>";
    for (int c = 1; c <= kColumns; ++c) html += "<th>Column " + std::to_string(c) + "</th>";
    html += "</tr>";
    for (int row = 0; row < kRows; ++row) {
        html += "<tr>";
        for (int c = 1; c <= kColumns; ++c) html += "<td>" + cellText(row, c) + "</td>";
        html += "</tr>";
    }
    std::ofstream(work + "/grid.html") << html << "</table></body></html>";
    const std::string command = "soffice -env:UserInstallation=file://" + work + "/profile --headless --convert-to pdf --outdir " +
                                work + "/out " + work + "/grid.html > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("LibreOffice (soffice) did not run");
        return;
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("LibreOffice failed");
    std::ifstream file(work + "/out/grid.pdf", std::ios::binary);
    const Bytes pdf((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int pages = pdf.empty() ? 0 : pagesOf(pdf);
    std::filesystem::remove_all(work);
    if (pages == 0) state.SkipWithError("LibreOffice wrote no PDF (is libreoffice-writer-nogui installed?)");
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PdfReport)->Arg(6)->ArgName("rowHeight100fit")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfReport)->Arg(11)->ArgName("rowHeight60fit")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfReportFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibreOfficeHTMLToPDF)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
