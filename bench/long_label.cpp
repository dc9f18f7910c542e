// A text of one word of 2 MB, as a bridge may name a type, given to each kind of view that
// shows it: a label of one line, of two and of as many as it takes, a table cell's title, its
// value beside a title and under one, a text field and a picker's row. Each is given the text,
// measured (sizeThatFits), laid out and drawn, in processor time (goal: at most 50 ms); beside
// it the same view given a short word ("nvarchar"), the floor.

#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/ProcessorTime.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"

namespace {

// Each a word of its own, so that none is shown as laid out before.
std::string longWord(int round) {
    std::string word(2 << 20, 'M');
    word.back() = char('A' + round % 26);
    return word;
}

class OneRow final : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    explicit OneRow(std::string title) : title_(std::move(title)) {}
    std::int64_t numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    std::int64_t numberOfRowsInComponent(UIPickerView&, std::int64_t) override { return 2; }
    std::optional<std::string> titleForRow(UIPickerView&, std::int64_t row, std::int64_t) override {
        return row == 0 ? title_ : std::string("int");
    }

private:
    std::string title_;
};

struct Shown {
    UIViewPtr view;
    std::shared_ptr<void> keep;  // what the view holds weakly
};

struct Case {
    const char* name;
    std::function<Shown(const std::string& text)> make;
};

const Case kCases[] = {
    {"label",
     [](const std::string& text) {
         auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 300, 21));
         label->setText(text);
         return Shown{label, nullptr};
     }},
    {"wrapping label of two lines",
     [](const std::string& text) {
         auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 300, 42));
         label->setNumberOfLines(2);
         label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
         label->setText(text);
         return Shown{label, nullptr};
     }},
    {"label of as many lines as it takes",
     [](const std::string& text) {
         auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 300, 21));
         label->setNumberOfLines(0);
         label->setText(text);
         label->setFrame({CGPointZero, label->sizeThatFits(CGSizeMake(300, 0))});
         return Shown{label, nullptr};
     }},
    {"cell title",
     [](const std::string& text) {
         auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default);
         cell->setFrame(CGRectMake(0, 0, 540, 44));
         cell->textLabel()->setText(text);
         return Shown{cell, nullptr};
     }},
    {"cell value",
     [](const std::string& text) {
         auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1);
         cell->setFrame(CGRectMake(0, 0, 540, 44));
         cell->textLabel()->setText("Type");
         cell->detailTextLabel()->setText(text);
         return Shown{cell, nullptr};
     }},
    {"subtitle cell",
     [](const std::string& text) {
         auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle);
         cell->setFrame(CGRectMake(0, 0, 540, 60));
         cell->textLabel()->setText("Type");
         cell->detailTextLabel()->setText(text);
         return Shown{cell, nullptr};
     }},
    {"text field",
     [](const std::string& text) {
         auto field = std::make_shared<UITextField>(CGRectMake(0, 0, 300, 31));
         field->setText(text);
         return Shown{field, nullptr};
     }},
    {"picker row",
     [](const std::string& text) {
         auto picker = std::make_shared<UIPickerView>(CGRectMake(0, 0, 320, 216));
         auto rows = std::make_shared<OneRow>(text);
         picker->setDataSource(rows);
         picker->setDelegate(rows);
         return Shown{picker, rows};
     }},
};

double measureAndDraw(const Case& each, const std::string& text, Bitmap& bitmap) {
    const double start = processorSeconds();
    Shown shown = each.make(text);
    benchmark::DoNotOptimize(shown.view->sizeThatFits(CGSizeMake(300, 0)));
    shown.view->layoutIfNeeded();
    CGContext context(bitmap);
    shown.view->renderInContext(context);
    benchmark::DoNotOptimize(bitmap.surface());
    return processorSeconds() - start;
}

void BM_LongWordShown(benchmark::State& state) {
    const Case& each = kCases[state.range(0)];
    Bitmap bitmap(600, 240);
    // The fonts' first use, outside the figures.
    measureAndDraw(each, "warm", bitmap);
    double measured = 0, floor = 0;
    int round = 0;
    for (auto _ : state) {
        const std::string word = longWord(round++);
        const double seconds = measureAndDraw(each, word, bitmap);
        floor += measureAndDraw(each, "nvarchar", bitmap);
        measured += seconds;
        state.SetIterationTime(seconds);
    }
    const double milliseconds = 1000 * measured / double(state.iterations());
    state.counters["floor_ms"] = benchmark::Counter(1000 * floor / double(state.iterations()));
    state.SetLabel(std::string(each.name) + " given a 2 MB word, measured and drawn (processor time); goal: at most 50 ms, " +
                   (milliseconds <= 50 ? "met" : "MISSED"));
}
BENCHMARK(BM_LongWordShown)->DenseRange(0, int(std::size(kCases)) - 1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
