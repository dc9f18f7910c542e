// Scrolling a grid of 1,000 rows by 8 columns of labelled cells one screen a frame in a
// 1024x768 window: each frame moves the content, lets the collection view reuse its cells
// for the rows that came into view and draws the window (the goal is under 8 ms a frame).
// The floor draws the same cells and labels straight into the bitmap, without views.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr std::int64_t kRows = 1000;
constexpr std::int64_t kColumns = 8;
constexpr std::int64_t kTitleTag = 1;

// Cells are set up the way the screens do it: the label is found by tag on a reused cell.
class Grid : public UICollectionViewDataSource {
public:
    std::int64_t numberOfItemsInSection(UICollectionView&, std::int64_t) override { return kRows * kColumns; }
    UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("Cell", path);
        auto label = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(kTitleTag));
        if (!label) {
            cell->setBackgroundColor(UIColor::colorWithWhite(0.93, 1));
            auto made = std::make_shared<UILabel>(CGRectMake(4, 4, 118, 36));
            made->setTag(kTitleTag);
            made->setFont(UIFont::systemFontOfSize(14));
            cell->contentView()->addSubview(made);
            label = made.get();
        }
        std::int64_t i = path.item();
        label->setText("R" + std::to_string(i / kColumns + 1) + " C" + std::to_string(i % kColumns + 1));
        return cell;
    }
};

void BM_GridScrollFrame(benchmark::State& state) {
    UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
    auto grid = std::make_shared<Grid>();
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setItemSize({126, 44});
    layout->setMinimumInteritemSpacing(1);
    layout->setMinimumLineSpacing(1);
    auto screen = std::make_shared<UIViewController>();
    auto view = std::make_shared<UICollectionView>(CGRectMake(0, 0, 1024, 768), layout);
    view->setBackgroundColor(UIColor::whiteColor());
    view->registerClass(Class<UICollectionViewCell>::of<UICollectionViewCell>(), "Cell");
    view->setDataSource(grid);
    screen->view()->addSubview(view);
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    view->layoutIfNeeded();

    Bitmap bitmap(1024, 768);
    double bottom = view->maximumContentOffset().y;
    double y = 0;
    for (auto _ : state) {
        y = y + 768 > bottom ? 0 : y + 768;
        view->setContentOffset({0, y});
        window->layoutIfNeeded();
        CGContext context(bitmap);
        window->render(context);
        benchmark::DoNotOptimize(bitmap.surface());
    }
    state.SetLabel("1000 x 8 grid, one screen a frame");
}
BENCHMARK(BM_GridScrollFrame)->Unit(benchmark::kMillisecond);

void BM_GridDirectDrawingFloor(benchmark::State& state) {
    Bitmap bitmap(1024, 768);
    TextStyle label;
    label.font = {"DejaVu Sans", false, 14};
    const double pitch = 45;  // a 44-point cell and a line between
    const double columnWidth = 1024.0 / kColumns;
    const double lineHeight = TextLayout::lineHeight(label.font);
    const double bottom = kRows * pitch - 768;
    double y = 0;
    for (auto _ : state) {
        y = y + 768 > bottom ? 0 : y + 768;
        CGContext c(bitmap);
        c.setFillColor({1, 1, 1, 1});
        c.fillRect(CGRectMake(0, 0, 1024, 768));
        for (std::int64_t row = std::int64_t(y / pitch); double(row) * pitch < y + 768; ++row)
            for (std::int64_t column = 0; column < kColumns; ++column) {
                CGRect cell = CGRectMake(double(column) * columnWidth, double(row) * pitch - y, 126, 44);
                c.setFillColor({0.93, 0.93, 0.93, 1});
                c.fillRect(cell);
                TextLayout::draw(c, "R" + std::to_string(row + 1) + " C" + std::to_string(column + 1),
                                 CGRectMake(cell.origin.x + 4, cell.origin.y + 4 + (36 - lineHeight) / 2, 118, lineHeight), label);
            }
        benchmark::DoNotOptimize(bitmap.surface());
    }
    state.SetLabel("floor: the same cells drawn without views");
}
BENCHMARK(BM_GridDirectDrawingFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
