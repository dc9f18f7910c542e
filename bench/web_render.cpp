// A 300 KB page loaded, laid out and drawn at 1024 x 768 by the web view, next to the
// document container alone doing the same on the same surface (the floor): at most 1.2 times.
// Page 1 of a 50-page PDF shown by the file previewer, next to poppler opening the file and
// drawing that page directly at the same scale (the floor) in the same iterations: at most 1.2
// times.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <poppler.h>

#include "platform/dispatch/RunLoop.h"
#include "platform/graphics/PDFContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/services/QLPreviewController.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/WKWebView.h"

namespace {

const std::string& page() {
    static const std::string html = [] {
        std::string text = "<html><head><title>Orders</title><style>td{padding:2px 6px} tr:nth-child(even){background:#eef}"
                           "</style></head><body><h1>Orders of the year</h1>";
        int row = 0;
        // The size is checked only between sections, so the page ends with a whole table and runs
        // slightly past 307,200 bytes.
        while (text.size() < 300 * 1024) {
            text += "<p>Section " + std::to_string(row) +
                    ": the figures below are the <b>orders</b> taken by each office, with <i>totals</i> and notes.</p>"
                    "<table border='1' style='border-collapse:collapse'>";
            // The row number carries on from one table to the next, so sections are titled 0, 20,
            // 40 and so on. Row 150 reads Customer 50, Office 7 and 4650.00.
            for (int i = 0; i < 20; ++i, ++row)
                text += "<tr><td>" + std::to_string(row) + "</td><td>Customer " + std::to_string(row * 7 % 1000) +
                        "</td><td>Office " + std::to_string(row % 13) + "</td><td>" + std::to_string(row * 31 % 10000) +
                        ".00</td></tr>";
            text += "</table>";
        }
        return text + "</body></html>";
    }();
    return html;
}

// Writes the PDF on the first call and returns the same path afterwards. BM_PreviewPDFFirstPage
// makes that first call before its loop, so creating the file is not timed.
const std::string& fiftyPages() {
    static const std::string path = [] {
        std::string file = (std::filesystem::temp_directory_path() / "stelvane_bench_50_pages.pdf").string();
        auto data = std::make_shared<Bytes>();
        {
            // The inner block destroys the PDF context before the bytes are written to the file,
            // so that anything it adds when it closes is included.
            PDFContext pdf(data, CGRectMake(0, 0, 612, 792));
            TextStyle style;
            style.font.size = 11;
            std::string lines;
            for (int i = 0; i < 60; ++i) lines += "Line " + std::to_string(i) + " of a page of the user guide, with some words.\n";
            style.numberOfLines = 0;
            for (int i = 0; i < 50; ++i) {
                pdf.beginPage();
                pdf.context().setFillColor({0.2, 0.4, 0.8, 1});
                // The bar covers 40 to 100 from the top and the text box 120 to 770, so both stay
                // within the page height of 792.
                pdf.context().fillRect(CGRectMake(40, 40, 532, 60));
                TextLayout::draw(pdf.context(), lines, CGRectMake(40, 120, 532, 650), style);
            }
        }
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
        return file;
    }();
    return path;
}

void BM_WebViewLoadLayoutDraw(benchmark::State& state) {
    // One bitmap serves all iterations, which keeps its allocation out of the timing.
    Bitmap bitmap(1024, 768);
    for (auto _ : state) {
        auto view = std::make_shared<WKWebView>(CGRectMake(0, 0, 1024, 768));
        // The load is not finished when this call returns. The loop below turns the main run loop
        // in slices of at most 0.01 s until it is. Without that, the layout and drawing could work
        // on a page not yet loaded.
        view->loadHTMLString(page(), std::nullopt);
        while (view->isLoading()) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.01);
        CGContext context(bitmap);
        view->layoutIfNeeded();
        view->renderInContext(context);
    }
    state.SetLabel(std::to_string(page().size() / 1024) + " KB page");
}

void BM_DocumentContainerFloor(benchmark::State& state) {
    Bitmap bitmap(1024, 768);
    for (auto _ : state) {
        HTMLDocument document(page(), std::nullopt);
        document.layout(1024, 768);
        CGContext context(bitmap);
        // The container is given a white ground before it draws, which also covers the picture
        // left by the previous iteration.
        context.setFillColor({1, 1, 1, 1});
        context.fillRect(CGRectMake(0, 0, 1024, 768));
        document.draw(context, CGRectMake(0, 0, 1024, 768));
    }
}

// Offers the previewer a single item, the generated PDF, whatever index is asked for.
class OneFile final : public QLPreviewControllerDataSource {
public:
    long numberOfPreviewItemsInPreviewController(QLPreviewController&) override { return 1; }
    std::optional<NSURL> previewControllerPreviewItemAtIndex(QLPreviewController&, long) override {
        return NSURL::fileURLWithPath(fiftyPages());
    }
};

// Poppler opening the file and drawing page 1 at the preview's scale, on white.
void popplerFirstPage(const char* uri, Bitmap& bitmap) {
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, nullptr);
    // Poppler counts pages from 0, so this is page 1.
    PopplerPage* first = poppler_document_get_page(document, 0);
    double width = 0, height = 0;
    poppler_page_get_size(first, &width, &height);
    cairo_t* cairo = cairo_create(bitmap.surface());
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    // A margin of 10 pixels on each side leaves 1004 of the 1024 for the page. The shift comes
    // before the scaling; the other way round, the margin would be scaled too.
    cairo_translate(cairo, 10, 10);
    // The width sets the scale for both axes, which keeps the page's proportions. A page 612 wide
    // is scaled by about 1.64 and becomes about 1,299 pixels high, so its lower part falls outside
    // the bitmap's 768.
    cairo_scale(cairo, 1004 / width, 1004 / width);
    poppler_page_render(first, cairo);
    cairo_destroy(cairo);
    g_object_unref(first);
    g_object_unref(document);
}

// The previewer from its first appearance to page 1 drawn (the pages out of sight are read
// on later layout passes), and the floor in the same iterations; half of them put the floor
// first. Goal: at most 1.2 times the floor (times_floor).
void BM_PreviewPDFFirstPage(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto source = std::make_shared<OneFile>();
    // Poppler opens a URI, not a plain path. The string is allocated by GLib and is released with
    // g_free after the loop.
    gchar* uri = g_filename_to_uri(fiftyPages().c_str(), nullptr, nullptr);
    Bitmap bitmap(1024, 768);
    double ours = 0, floor = 0;
    bool floorFirst = false;
    for (auto _ : state) {
        // The controller is created and released inside the timed span, just as the floor opens
        // and releases its document inside its own.
        auto preview = [&] {
            const auto start = Clock::now();
            auto controller = std::make_shared<QLPreviewController>();
            controller->setDataSource(source);
            controller->view()->setFrame(CGRectMake(0, 0, 1024, 768));
            // No window shows this controller, so its appearance is announced by hand before the
            // layout.
            controller->viewWillAppear(false);
            controller->view()->layoutIfNeeded();
            CGContext context(bitmap);
            controller->view()->renderInContext(context);
            controller.reset();
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        auto bare = [&] {
            const auto start = Clock::now();
            popplerFirstPage(uri, bitmap);
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        double seconds;
        // The comma operator runs its left side first, so the order written is the order timed.
        // Swapping it on each iteration shares out evenly whatever the second run gains from
        // caches the first has warmed.
        if (floorFirst) floor += bare(), seconds = preview();
        else seconds = preview(), floor += bare();
        floorFirst = !floorFirst;
        ours += seconds;
        // Only the previewer's time is reported as the iteration's time; the floor's share appears
        // in the counters alone.
        state.SetIterationTime(seconds);
    }
    g_free(uri);
    // Compares the totals rather than averaging a ratio per iteration: 0.33 s against 0.30 s gives
    // 1.1, within the goal. The condition avoids a division by zero.
    const double ratio = floor > 0 ? ours / floor : 0;
    // The total in seconds becomes milliseconds per iteration, the unit in which the benchmark
    // itself is reported.
    state.counters["floor_ms"] = 1000 * floor / double(state.iterations());
    state.counters["times_floor"] = ratio;
    state.counters["goal"] = 1.2;
    state.SetLabel(std::string("floor: poppler opening the file and drawing page 1; goal at most 1.2x, ") +
                   (ratio <= 1.2 ? "met" : "MISSED"));
}

}  // namespace

BENCHMARK(BM_WebViewLoadLayoutDraw)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DocumentContainerFloor)->Unit(benchmark::kMillisecond)->MinTime(3);
// UseManualTime makes the library take the seconds passed to SetIterationTime. The minimum of 2 s
// counts those too, so the run itself lasts longer by the time the floor takes.
BENCHMARK(BM_PreviewPDFFirstPage)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
