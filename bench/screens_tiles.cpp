// Scrolling a grid screen of 2,000 tiles one screen a frame on a 1024x768 pad: each frame
// moves the content, lets the tile row view fill the cells that came into view (image, text,
// disclosure, found again by tag on reused cells), lays them out and draws the window. Its
// peer, measured in the same iterations, is the plain label grid of grid_scroll: a frame of
// tiles should take at most 1.5 times a frame of plain labels (times_peer).

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/GridScreenWindow.h"
#include "bench/PeerTiming.h"
#include "bench/PlainLabelGrid.h"
#include "screens/TableDataController.h"

namespace {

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

void BM_TilesScrollFrame(benchmark::State& state) {
    GridScreenWindow::prepareApplication();
    registerClass(Class<Object>::of<TileRows>("TileRows"));
    GridScreenWindow tiles("TileRows", "GenericRowViewController", {1, 2, 3, 4});
    PlainLabelGrid plain;
    if (tiles.rows() != std::uint64_t(kTiles)) state.SkipWithError("the screen did not load its tiles");
    Bitmap bitmap(1024, 768);
    timeAgainstPeer(
        state,
        [&] {
            tiles.frame(bitmap);
            benchmark::DoNotOptimize(bitmap.surface());
        },
        [&] {
            plain.frame(bitmap);
            benchmark::DoNotOptimize(bitmap.surface());
        });
    state.SetLabel("2000 tiles, one screen a frame; peer: the 1000 x 8 label grid");
}
BENCHMARK(BM_TilesScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
