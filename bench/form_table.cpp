// Scrolling a form of 2,000 rows (labels, entries and switches; every tenth row hidden) one
// screen a frame in a 1024x768 window: each frame moves the table, lets the elements make or
// refill their cells for the rows that came into view, lays them out and draws the window.
// The floor is the same rows as plain cells (title and value, a text field, a switch) in a
// bare table view with a data source of its own.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "forms/FormBooleanElement.h"
#include "forms/FormDialogController.h"
#include "forms/FormEntryElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormSection.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr int kRows = 2000;

enum class Kind { Label, Entry, Switch };
Kind kindOf(int row) { return row % 3 == 0 ? Kind::Label : row % 3 == 1 ? Kind::Entry : Kind::Switch; }
bool hiddenRow(int row) { return row % 10 == 9; }
std::string titleOf(int row) { return "Row " + std::to_string(row + 1); }

FormRootElementPtr longForm() {
    auto root = std::make_shared<FormRootElement>();
    root->setTitle("Long form");
    root->setGrouped(true);
    auto section = std::make_shared<FormSection>();
    root->addSection(section);
    for (int row = 0; row < kRows; ++row) {
        FormElementPtr element;
        switch (kindOf(row)) {
        case Kind::Label: element = std::make_shared<FormLabelElement>(titleOf(row), Value("Value " + std::to_string(row))); break;
        case Kind::Entry:
            element = std::make_shared<FormEntryElement>(titleOf(row), std::optional<std::string>("Text " + std::to_string(row)),
                                                         std::nullopt);
            break;
        case Kind::Switch: element = std::make_shared<FormBooleanElement>(titleOf(row), row % 2 == 0); break;
        }
        element->setHidden(hiddenRow(row));
        section->addElement(element);
    }
    return root;
}

// Scrolls the window's table one screen a frame and draws it.
void scrollFrames(benchmark::State& state, UIWindow& window, UITableView& table) {
    Bitmap bitmap(1024, 768);
    window.layoutIfNeeded();
    table.layoutIfNeeded();
    const double bottom = table.maximumContentOffset().y;
    double y = 0;
    for (auto _ : state) {
        y = y + 768 > bottom ? 0 : y + 768;
        table.setContentOffset({0, y});
        window.layoutIfNeeded();
        CGContext context(bitmap);
        window.render(context);
        benchmark::DoNotOptimize(bitmap.surface());
    }
}

void BM_FormTableScrollFrame(benchmark::State& state) {
    UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
    auto form = FormDialogController::controllerForRoot(longForm());
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(form);
    window->makeKeyAndVisible();
    scrollFrames(state, *window, *form->formDialogTableView());
    state.SetLabel("2000-row form, one screen a frame");
}
BENCHMARK(BM_FormTableScrollFrame)->Unit(benchmark::kMillisecond);

// The same rows without the form library: reused cells filled by a plain data source.
class PlainRows : public UITableViewDataSource {
public:
    PlainRows() {
        for (int row = 0; row < kRows; ++row)
            if (!hiddenRow(row)) shown.push_back(row);
    }
    std::int64_t numberOfRowsInSection(UITableView&, std::int64_t) override { return std::int64_t(shown.size()); }
    UITableViewCellPtr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        const int row = shown[std::size_t(path.row())];
        const Kind kind = kindOf(row);
        const std::string identifier = kind == Kind::Label ? "Label" : kind == Kind::Entry ? "Entry" : "Switch";
        UITableViewCellPtr cell = table.dequeueReusableCellWithIdentifier(identifier);
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, identifier);
            if (kind == Kind::Entry) {
                auto field = std::make_shared<UITextField>(CGRectMake(160, 10, 800, 24));
                field->setTag(1);
                cell->contentView()->addSubview(field);
            }
            if (kind == Kind::Switch) cell->setAccessoryView(std::make_shared<UISwitch>());
        }
        cell->textLabel()->setText(titleOf(row));
        if (kind == Kind::Label) cell->detailTextLabel()->setText("Value " + std::to_string(row));
        if (kind == Kind::Entry)
            static_cast<UITextField*>(cell->contentView()->viewWithTag(1))->setText("Text " + std::to_string(row));
        if (kind == Kind::Switch) static_cast<UISwitch*>(cell->accessoryView().get())->setOn(row % 2 == 0);
        return cell;
    }
    std::vector<int> shown;
};

void BM_PlainTableScrollFloor(benchmark::State& state) {
    UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
    auto rows = std::make_shared<PlainRows>();
    auto screen = std::make_shared<UIViewController>();
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 1024, 768), UITableViewStyle::Grouped);
    table->setDataSource(rows);
    screen->setView(table);
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    scrollFrames(state, *window, *table);
    state.SetLabel("floor: the same rows as plain cells in a bare table");
}
BENCHMARK(BM_PlainTableScrollFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
