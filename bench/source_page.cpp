// A long source file opened in Visual Studio's source page: its text set, the page laid out
// and drawn, then coloured with the keywords and comment pattern the bridge sends with it and
// drawn again, as the workspace opens a file. Two files of the same bytes: one long word (a
// minified script, a base64 blob) and the same letters as five-letter words. The one-word
// file is the measured step and the words file its peer, timed in the same iterations in
// processor time: the goal is at most twice the words' time (times_peer). The peak memory the
// one-word file's first opening took, over what the process held before, is reported as a
// multiple of the text's size (memory_x_text; goal: a few times; shown_memory_x_text: up to
// the first drawing, before the colouring), read from the kernel's high-water mark of the
// process's resident memory, reset before the opening.
//
// And in such a file of 2 MiB, one word or words, open in the page: a letter typed near the
// start, the page scrolled to its end, and both after ten letters (LongTextEditing.h).

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "Controller/VisualStudio/SourceContentViewController.h"
#include "Controller/VisualStudio/SyntaxHighlight.h"
#include "bench/LongText.h"
#include "bench/LongTextEditing.h"
#include "bench/PeakMemory.h"
#include "bench/ProcessorTime.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIWindow.h"

namespace {

// The patterns the bridge sends with a C# file.
SyntaxHighlightPtr csharp() {
    auto syntax = std::make_shared<SyntaxHighlight>();
    syntax->setKeywords({"using", "namespace", "class", "static", "int", "for", "return"});
    syntax->setComments("//[^\\r\\n]*");
    return syntax;
}

class Workspace {
public:
    Workspace() {
        UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
        window_->makeKeyAndVisible();
        // The fonts and the patterns' first use, outside the figures.
        open("int warm = 1; // up");
        close();
    }

    // A new page showing the text, drawn, then coloured and drawn again, as the workspace
    // shows it; `shown`, when given, is told after the first drawing.
    void open(const std::string& text, const std::function<void()>& shown = nullptr) {
        page_ = std::make_shared<SourceContentViewController>();
        window_->setRootViewController(page_);
        page_->setSourceText(text);
        page_->setSyntax(csharp());
        draw();
        if (shown) shown();
        page_->keywordHighlight();
        draw();
        if (page_->source()->text().size() != text.size()) throw std::runtime_error("the page lost text");
    }

    // The page gone, as its tab closed.
    void close() {
        if (page_) page_->source()->resignFirstResponder();
        page_.reset();
        window_->setRootViewController(std::make_shared<UIViewController>());
    }

    // The open page's text.
    UITextView& textView() const { return *page_->source(); }

    void draw() {
        window_->layoutIfNeeded();
        CGContext context(bitmap_);
        window_->render(context);
        benchmark::DoNotOptimize(bitmap_.surface());
    }

private:
    std::shared_ptr<UIWindow> window_ = std::make_shared<UIWindow>();
    std::shared_ptr<SourceContentViewController> page_;
    Bitmap bitmap_{1024, 768};
};

void BM_OpenOneWordFile(benchmark::State& state) {
    const std::size_t bytes = std::size_t(state.range(0));
    const std::string word = longText(bytes, false), words = longText(bytes, true);
    Workspace workspace;
    double measured = 0, peer = 0;
    std::optional<double> shownPeak, wholePeak;
    for (auto _ : state) {
        const bool first = !wholePeak;
        std::optional<PeakMemory> memory;
        if (first) memory.emplace();
        const double start = processorSeconds();
        workspace.open(word, [&] {
            if (first) shownPeak = memory->reached();
        });
        const double middle = processorSeconds();
        if (first) wholePeak = memory->reached().value_or(0);
        workspace.close();
        const double beforeWords = processorSeconds();
        workspace.open(words);
        const double end = processorSeconds();
        workspace.close();
        measured += middle - start;
        peer += end - beforeWords;
        state.SetIterationTime(middle - start);
    }
    state.counters["peer_ms"] = benchmark::Counter(1000 * peer / double(state.iterations()));
    state.counters["times_peer"] = benchmark::Counter(peer > 0 ? measured / peer : 0);
    state.counters["memory_x_text"] = benchmark::Counter(wholePeak.value_or(0) / double(bytes));
    state.counters["shown_memory_x_text"] = benchmark::Counter(shownPeak.value_or(0) / double(bytes));
    state.SetLabel("one word opened, drawn, coloured and drawn in the source page (processor time); peer: the same "
                   "letters as five-letter words; goals: at most 2x the peer (times_peer), peak memory a few times "
                   "the text (memory_x_text; shown_memory_x_text: before the colouring)");
}
BENCHMARK(BM_OpenOneWordFile)->Arg(32 << 10)->Arg(64 << 10)->Arg(128 << 10)->Arg(2 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TypeNearTheStart(benchmark::State& state) {
    Workspace workspace;
    longtext::typeNearTheStart(state, workspace);
}
BENCHMARK(BM_TypeNearTheStart)->Apply(longtext::cases);

void BM_ScrollToTheEnd(benchmark::State& state) {
    Workspace workspace;
    longtext::scrollToTheEnd(state, workspace);
}
BENCHMARK(BM_ScrollToTheEnd)->Apply(longtext::cases)->Iterations(3);

void BM_TypeThenScrollToTheEnd(benchmark::State& state) {
    Workspace workspace;
    longtext::typeThenScrollToTheEnd(state, workspace);
}
BENCHMARK(BM_TypeThenScrollToTheEnd)->Apply(longtext::cases)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
