// Query Studio's editor with a long script: a 10,000-line script opened into the SQL text
// view (its text set, the screen laid out and drawn: at most 3 times the floor) and a
// keyword from the SQL pad inserted at its end while it is being edited (the insertion and
// the screen drawn again: at most 2 times the floor). The floor is one measurement of the
// whole script by the text engine (TextLayout::size at the view's width), in the same run.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Controller/QueryStudio/KeyboardBar.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr int kLines = 10000;
const CGRect kTextFrame = CGRectMake(0, 30, 1024, 300);
const double kFontSize = 14;

// Statements of the length a generated script has, each on its own line.
const std::string& script() {
    static const std::string text = [] {
        std::string out;
        for (int i = 0; i < kLines; ++i) {
            switch (i % 4) {
            case 0: out += "SELECT id, name, amount FROM orders WHERE id = " + std::to_string(i) + ";"; break;
            case 1: out += "UPDATE stock SET quantity = quantity - 1 WHERE item = 'A" + std::to_string(i) + "';"; break;
            case 2: out += "INSERT INTO audit (who, what) VALUES ('admin', 'line " + std::to_string(i) + "');"; break;
            default: out += "-- checked " + std::to_string(i); break;
            }
            out += "\n";
        }
        return out;
    }();
    return text;
}

// A window with the SQL text view of a query tab, its bar in the query variant.
struct Editor {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
    std::shared_ptr<UITextView> query = std::make_shared<UITextView>(kTextFrame);
    KeyboardBarPtr bar = KeyboardBar::init();
    Bitmap bitmap{1024, 768};

    Editor() {
        UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
        query->setFont(UIFont::systemFontOfSize(kFontSize));
        screen->view()->addSubview(query);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        bar->setTextFields({query});
        bar->reloadTextFields();
        bar->addQuery();
    }
    ~Editor() { bar->clearTextFields(); }

    void draw() {
        window->layoutIfNeeded();
        CGContext context(bitmap);
        window->render(context);
        benchmark::DoNotOptimize(bitmap.surface());
    }
};

void BM_OpenScriptIntoTextView(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) {
        // An opened file gets a new tab, with a text view of its own.
        auto query = std::make_shared<UITextView>(kTextFrame);
        query->setFont(UIFont::systemFontOfSize(kFontSize));
        editor.screen->view()->addSubview(query);
        query->setText(script());
        editor.draw();
        state.PauseTiming();
        query->removeFromSuperview();
        query.reset();
        state.ResumeTiming();
    }
    state.SetLabel("10,000 lines set and drawn in a new text view; goal: at most 3x the floor");
}
BENCHMARK(BM_OpenScriptIntoTextView)->Unit(benchmark::kMillisecond);

void BM_InsertKeywordAtEnd(benchmark::State& state) {
    Editor editor;
    editor.query->setText(script());
    editor.query->becomeFirstResponder();
    editor.bar->setActiveTextField(editor.query);
    editor.draw();
    for (auto _ : state) {
        editor.query->setSelectedRange({utf16Length(editor.query->text()), 0});
        editor.bar->clickedSql("SELECT");
        editor.draw();
    }
    state.SetLabel("a keyword at the caret at the end, drawn; goal: at most 2x the floor");
}
BENCHMARK(BM_InsertKeywordAtEnd)->Unit(benchmark::kMillisecond);

void BM_LayoutSizeFloor(benchmark::State& state) {
    TextStyle style;
    style.font = {"DejaVu Sans", false, kFontSize};
    style.lineBreak = LineBreakMode::WordWrap;
    style.numberOfLines = 0;
    // The view's width less its left and right text insets.
    const double width = kTextFrame.size.width - 10;
    for (auto _ : state) benchmark::DoNotOptimize(TextLayout::size(script(), style, width));
    state.SetLabel("floor: one TextLayout::size of the whole script");
}
BENCHMARK(BM_LayoutSizeFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
