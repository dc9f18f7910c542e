// A text file of short lines (a log of 4 MiB) shown by the file previewer: from its first
// appearance to its first page drawn, in processor time (goal: at most 3 s), with the peak
// memory it took over what the process held before, as a multiple of the file's size
// (memory_x_text; goal: at most 10), read from the kernel's high-water mark of the process's
// resident memory for the first round. Then the preview scrolled to the file's end and drawn
// (scrolled_ms). Beside it a file of only tabs (goal: at most 1 s), each of which stands for
// the spaces to the next stop of eight.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/PeakMemory.h"
#include "bench/ProcessorTime.h"
#include "platform/graphics/Bitmap.h"
#include "platform/services/QLPreviewController.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

namespace {

// Lines of a service's log: a time, a level, a message of a few words, now and then a tab.
std::string logText(std::size_t bytes) {
    static const char* const messages[] = {"request served", "cache miss for key", "connection from 10.0.0.7 closed",
                                           "slow query\ttook 1.2 s", "user admin logged on",
                                           "backup of the orders database finished without errors", "retrying"};
    std::string text;
    text.reserve(bytes + 128);
    for (unsigned line = 0; text.size() < bytes; ++line) {
        text += "2026-12-16 12:" + std::to_string(10 + line / 3600 % 50) + ":" + std::to_string(10 + line % 50) +
                (line % 11 == 0 ? " WARN " : " INFO ") + messages[(line * 3 + line / 7) % 7] +
                " #" + std::to_string(line) + "\n";
    }
    return text;
}

class OneFile final : public QLPreviewControllerDataSource {
public:
    explicit OneFile(std::string path) : path_(std::move(path)) {}
    long numberOfPreviewItemsInPreviewController(QLPreviewController&) override { return 1; }
    std::optional<NSURL> previewControllerPreviewItemAtIndex(QLPreviewController&, long) override {
        return NSURL::fileURLWithPath(path_);
    }

private:
    std::string path_;
};

UIScrollView* scrollingView(UIView* view) {
    if (auto* scroll = dynamic_cast<UIScrollView*>(view)) return scroll;
    return nullptr;
}

struct Goal {
    const char* what;
    double seconds;
};

void previewFile(benchmark::State& state, const std::string& text, const Goal& goal) {
    const std::size_t bytes = text.size();
    const std::string path = (std::filesystem::temp_directory_path() / "stelvane_bench_preview.txt").string();
    std::ofstream(path, std::ios::binary) << text;
    UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
    auto window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    auto source = std::make_shared<OneFile>(path);
    Bitmap bitmap(1024, 768);
    const auto draw = [&] {
        window->layoutIfNeeded();
        CGContext context(bitmap);
        window->render(context);
        benchmark::DoNotOptimize(bitmap.surface());
    };
    // The fonts' first use, outside the figures.
    const std::string small = (std::filesystem::temp_directory_path() / "stelvane_bench_warm.log").string();
    std::ofstream(small, std::ios::binary) << logText(100);
    auto warm = std::make_shared<QLPreviewController>();
    auto smallSource = std::make_shared<OneFile>(small);
    warm->setDataSource(smallSource);
    window->setRootViewController(warm);
    draw();
    window->setRootViewController(std::make_shared<UIViewController>());
    std::filesystem::remove(small);
    double measured = 0, scrolled = 0;
    std::optional<double> peak;
    for (auto _ : state) {
        std::optional<PeakMemory> memory;
        if (!peak) memory.emplace();
        const double start = processorSeconds();
        auto preview = std::make_shared<QLPreviewController>();
        preview->setDataSource(source);
        window->setRootViewController(preview);
        draw();
        const double seconds = processorSeconds() - start;
        if (memory) peak = memory->reached().value_or(0);
        measured += seconds;
        state.SetIterationTime(seconds);

        UIScrollView* page = scrollingView(preview->previewView());
        if (!page) {
            state.SkipWithError("the text is not shown in a scrolling view");
            break;
        }
        const double beforeScroll = processorSeconds();
        do {
            page->setContentOffset(page->maximumContentOffset());
            draw();
        } while (page->contentOffset() != page->maximumContentOffset());
        scrolled += processorSeconds() - beforeScroll;
        window->setRootViewController(std::make_shared<UIViewController>());
    }
    std::filesystem::remove(path);
    const double seconds = measured / double(state.iterations());
    const double timesText = peak.value_or(0) / double(bytes);
    state.counters["scrolled_ms"] = benchmark::Counter(1000 * scrolled / double(state.iterations()));
    state.counters["memory_x_text"] = benchmark::Counter(timesText);
    char goalSeconds[16];
    std::snprintf(goalSeconds, sizeof goalSeconds, "%g", goal.seconds);
    state.SetLabel(std::string(goal.what) + " previewed and drawn (processor time); goals: at most " + goalSeconds + " s, " +
                   (seconds <= goal.seconds ? "met" : "MISSED") + "; peak memory at most 10x the text, " +
                   (timesText <= 10 ? "met" : "MISSED"));
}

void BM_PreviewShortLines(benchmark::State& state) {
    previewFile(state, logText(std::size_t(state.range(0))), {"a log of short lines", 3});
}
BENCHMARK(BM_PreviewShortLines)->Arg(64 << 10)->Arg(4 << 20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PreviewTabs(benchmark::State& state) {
    previewFile(state, std::string(std::size_t(state.range(0)), '\t'), {"a file of only tabs", 1});
}
BENCHMARK(BM_PreviewTabs)->Arg(64 << 10)->Arg(4 << 20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
