// Drawing a full iPad screen: a navigation bar, a toolbar and 40 labelled tiles, through the
// view tree into a cairo surface (the goal is under 8 ms a frame). The floor draws the same
// rectangles and texts with direct drawing calls, without views.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace {

// Two benchmarks time one 1024 by 768 frame, and the gap between their figures is the cost of
// going through views. For the first, makeScreen builds and lays out the window once, and the
// timed loop only renders it again and again. The second keeps no tree and issues the fills and
// texts itself. Both take their tile positions from tileFrame and their tile count from kTiles,
// but colours, corner radius, fonts and label offsets are written out in each, so a change to one
// side has to be repeated in the other.
constexpr int kTiles = 40;

CGRect tileFrame(int i) {
    // Eight columns of five rows in the content area below the bar.
    int column = i % 8, row = i / 8;
    // The steps are the tile's size plus a gap of 12: 114 + 12 = 126 across and 110 + 12 = 122
    // down. Tile 39 is column 7, row 4, so it starts at (894, 500) and ends at (1008, 610).
    return CGRectMake(12 + column * 126, 12 + row * 122, 114, 110);
}

UIWindowPtr makeScreen() {
    UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
    auto screen = std::make_shared<UIViewController>();
    screen->setTitle("Bridges");
    auto nav = std::make_shared<UINavigationController>(screen);
    screen->setToolbarItems({UIBarButtonItem::initWithTitle("Add", UIBarButtonItemStyle::Plain, {}),
                             UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, {}),
                             UIBarButtonItem::initWithTitle("Refresh", UIBarButtonItemStyle::Plain, {})});
    nav->setToolbarHidden(false);
    for (int i = 0; i < kTiles; ++i) {
        auto tile = std::make_shared<UIView>(tileFrame(i));
        // The green part cycles with the index: tile 7 gives 7 % 5 = 2, hence 0.6.
        tile->setBackgroundColor(UIColor::colorWithRed(0.2, 0.4 + i % 5 * 0.1, 0.8, 1));
        tile->layer()->setCornerRadius(6);
        auto label = std::make_shared<UILabel>(CGRectMake(6, 70, 102, 34));
        label->setText("Server " + std::to_string(i + 1));
        label->setTextColor(UIColor::whiteColor());
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextAlignment(NSTextAlignment::Center);
        tile->addSubview(label);
        screen->view()->addSubview(tile);
    }
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Laying out here keeps that work out of the timed loop.
    window->layoutIfNeeded();
    return window;
}

void BM_RenderWindow(benchmark::State& state) {
    UIWindowPtr window = makeScreen();
    Bitmap bitmap(1024, 768);
    for (auto _ : state) {
        CGContext context(bitmap);
        window->render(context);
        benchmark::DoNotOptimize(bitmap.surface());
    }
    state.SetLabel("frame of 40 tiles");
}
BENCHMARK(BM_RenderWindow)->Unit(benchmark::kMillisecond);

void BM_DirectDrawingFloor(benchmark::State& state) {
    Bitmap bitmap(1024, 768);
    TextStyle title;
    title.font = {"DejaVu Sans", true, 17};
    title.alignment = TextAlignment::Center;
    TextStyle caption;
    caption.font = {"DejaVu Sans", false, 14};
    caption.color = {1, 1, 1, 1};
    caption.alignment = TextAlignment::Center;
    // The captions are built before the loop so that formatting them is not timed.
    std::string names[kTiles];
    for (int i = 0; i < kTiles; ++i) names[i] = "Server " + std::to_string(i + 1);
    for (auto _ : state) {
        CGContext c(bitmap);
        c.setFillColor({1, 1, 1, 1});
        c.fillRect(CGRectMake(0, 0, 1024, 768));
        c.setFillColor({0.97, 0.97, 0.97, 1});
        c.fillRect(CGRectMake(0, 0, 1024, 64));
        c.fillRect(CGRectMake(0, 724, 1024, 44));
        TextLayout::draw(c, "Bridges", CGRectMake(0, 32, 1024, 22), title);
        for (int i = 0; i < kTiles; ++i) {
            // tileFrame counts from the content area's corner, so the height of the bar is added
            // by hand: tile 0 lands at y = 76.
            CGRect f = CGRectOffset(tileFrame(i), 0, 64);
            c.setFillColor({0.2, 0.4 + i % 5 * 0.1, 0.8, 1});
            c.beginPath();
            c.addRoundedRect(f, 6);
            c.fillPath();
            // The label starts 70 down its tile and is 34 high; a line box of 18 centred in it
            // starts at 70 + (34 - 18) / 2 = 78.
            TextLayout::draw(c, names[i], CGRectMake(f.origin.x + 6, f.origin.y + 78, 102, 18), caption);
        }
        benchmark::DoNotOptimize(bitmap.surface());
    }
    state.SetLabel("floor: the same drawing without views");
}
BENCHMARK(BM_DirectDrawingFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
