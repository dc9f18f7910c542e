// Scrolling a grid screen of 2,000 tiles one screen a frame on a 1024x768 pad: each frame
// moves the content, lets the tile row view fill the cells that came into view (image, text,
// disclosure, found again by tag on reused cells), lays them out and draws the window. Its
// peer, measured in the same iterations, is the plain label grid of grid_scroll: a frame of
// tiles should take at most 1.5 times a frame of plain labels (times_peer).

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/PlainLabelGrid.h"
#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/ui/UINavigationController.h"
#include "screens/MainCollectionViewController.h"
#include "screens/ScreenClasses.h"
#include "screens/TableDataController.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTiles = 2000;

// 2,000 tiles, each with an image and a text; loaded at once.
class TileRows : public TableDataController {
public:
    void loadData(const ParentPtr&) override {
        Array rows;
        rows.reserve(kTiles);
        for (int i = 0; i < kTiles; ++i) rows.emplace_back(MenuGridData::initWithMenu("Table " + std::to_string(i + 1), "add"));
        setRows(std::move(rows));
    }
};

// A fresh home with the default look, for as long as the program runs.
void prepareApplication() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    char pattern[] = "/tmp/stelvane-bench-XXXXXX";
    setHomeDirectory(::mkdtemp(pattern));
    Preferences::registerDefaults();
    QuorAppDelegate::ApplicationDelegate()->setCurrentStyle(Theme::getDefaultTheme());
    registerScreenClasses();
    registerClass(Class<Object>::of<TileRows>("TileRows"));
}

class TileScreen {
public:
    TileScreen() {
        prepareApplication();
        auto screen = std::make_shared<ScreenData>();
        screen->id = "SCREEN_TILES";
        screen->title = "Tables";
        screen->dataController = Class<BaseDataController>::named("TileRows");
        screen->rowView = Class<RowViewContoller>::named("GenericRowViewController");
        screen->buttonBits = BitManager::createButtonVector({1, 2, 3, 4});
        screen->disclosure = true;
        grid_ = std::make_shared<MainCollectionViewController>();
        grid_->setScreen(screen);
        window_ = std::make_shared<UIWindow>();
        window_->setRootViewController(std::make_shared<UINavigationController>(grid_));
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        grid_->gridCollectionView()->layoutIfNeeded();
    }
    std::uint64_t rows() const { return grid_->dataController()->count(); }
    void frame(Bitmap& bitmap) {
        UICollectionView& view = *grid_->gridCollectionView();
        const double page = view.bounds().size.height;
        const double bottom = view.maximumContentOffset().y;
        y_ = y_ + page > bottom ? 0 : y_ + page;
        view.setContentOffset({0, y_});
        window_->layoutIfNeeded();
        CGContext context(bitmap);
        window_->render(context);
    }

private:
    MainCollectionViewControllerPtr grid_;
    UIWindowPtr window_;
    double y_ = 0;
};

void BM_TilesScrollFrame(benchmark::State& state) {
    TileScreen tiles;
    PlainLabelGrid plain;
    if (tiles.rows() != std::uint64_t(kTiles)) state.SkipWithError("the screen did not load its tiles");
    Bitmap bitmap(1024, 768);
    double measured = 0, peer = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        tiles.frame(bitmap);
        benchmark::DoNotOptimize(bitmap.surface());
        const auto middle = Clock::now();
        plain.frame(bitmap);
        benchmark::DoNotOptimize(bitmap.surface());
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        measured += seconds;
        peer += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
    }
    state.counters["peer_ms"] = benchmark::Counter(1000 * peer / double(state.iterations()));
    state.counters["times_peer"] = benchmark::Counter(peer > 0 ? measured / peer : 0);
    state.SetLabel("2000 tiles, one screen a frame; peer: the 1000 x 8 label grid");
}
BENCHMARK(BM_TilesScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
