// A page of 5,000 rows by 8 columns into a bridge screen from the fake bridge over loopback:
// the table data controller's whole path (page request and parameters built, the call made
// with the screen as delegate and its busy indicator shown and hidden, the reply's rows kept,
// the grid screen's afterLoad and one layout) next to its floor measured in the same iteration:
// the bare bridge call of the same reply. Then a search over those rows next to its floor:
// the needle folded once and containsFolded over the same cells. Reported: each path's share
// of its floor (times_floor) and its goal, at most 1.5 times the floor.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/MatrixReply.h"
#include "bridge/BridgeCaller.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/store/StringSearch.h"
#include "platform/ui/UIDevice.h"
#include "foundation/Theme.h"
#include "screens/BridgeScreenData.h"
#include "screens/MainCollectionViewController.h"
#include "screens/ScreenClasses.h"
#include "screens/TableDataController.h"
#include "tests/support/fakebridge/FakeBridge.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* tablesType = "Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql";
constexpr int kRows = 5000;

FakeBridge& bridge() {
    static FakeBridge* shared = new FakeBridge(FakeBridge::Options{.keepAlive = true});
    return *shared;
}

// The grid screen of the tables, every row on one page, off screen.
MainCollectionViewControllerPtr tablesGrid() {
    static bool registered = false;
    if (!registered) {
        registerScreenClasses();
        QuorAppDelegate::ApplicationDelegate()->setCurrentStyle(Theme::getDefaultTheme());
        registered = true;
    }
    auto screen = std::make_shared<BridgeScreenData>();
    screen->id = "SCREEN_MYSQL_TABLE";
    screen->dataController = Class<BaseDataController>::named("TableDataController");
    screen->rowView = Class<RowViewContoller>::named("ListSelectRowViewController");
    screen->buttonBits = BitManager::createButtonVector({7, 27, 5, 8, 40, 12, 4, 35});
    screen->brigeType = tablesType;
    screen->bridgeMethod = "Execute";
    auto grid = std::make_shared<MainCollectionViewController>();
    grid->setScreen(screen);
    grid->view()->setFrame(CGRectMake(0, 0, 1024, 700));
    return grid;
}

// Waits for the reply of the load just started: the screen then holds a new answer.
void waitForPage(const MainCollectionViewControllerPtr& grid, const SingleResponsePtr& before) {
    while (grid->dataController()->response() == before) RunLoop::main().runMode(NSDefaultRunLoopMode, 1.0);
    grid->view()->layoutIfNeeded();
}

void pointAtTheBridge() {
    UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
    bridge().setOverride(FakeBridge::Override{.body = matrixReply(kRows)});
    QuorAppDelegate::ApplicationDelegate()->setUrlBridgeMatrix(bridge().matrixURL());
    BridgeCaller::setAppToken("b7d3c2a1-0f4e-4b6a-9c85-6e2d1f0a3b47");
}

void runUntil(const bool& done) {
    while (!done) RunLoop::main().runMode(NSDefaultRunLoopMode, 1.0);
}

// The times of one iteration, [start, middle) measured and [middle, end) its floor.
struct Split {
    double measured = 0;
    double floor = 0;
    void add(benchmark::State& state, Clock::time_point start, Clock::time_point middle, Clock::time_point end) {
        const double seconds = std::chrono::duration<double>(middle - start).count();
        measured += seconds;
        floor += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
    }
    void report(benchmark::State& state) const {
        state.counters["floor_ms"] = benchmark::Counter(1000 * floor / double(state.iterations()));
        state.counters["times_floor"] = benchmark::Counter(floor > 0 ? measured / floor : 0);
    }
};

void BM_PageIntoScreen(benchmark::State& state) {
    pointAtTheBridge();
    auto grid = tablesGrid();
    auto data = std::dynamic_pointer_cast<TableDataController>(grid->dataController());

    Split split;
    for (auto _ : state) {
        const auto start = Clock::now();
        const SingleResponsePtr before = data->response();
        grid->setRefresh(true);
        data->navigatePage("First");
        waitForPage(grid, before);
        const auto middle = Clock::now();
        if (data->rows().size() != std::size_t(kRows)) state.SkipWithError("the screen lost rows");

        bool done = false;
        std::size_t received = 0;
        BridgeCaller::InvokeAppMatrix(
            tablesType, "Execute", Dictionary{{"PageSize", Value(-1)}}, std::make_shared<Array>(), ReplyNeed::nothing(), {},
            [&](const BridgeResponsePtr& response) {
                if (response->matrixResponse && !response->matrixResponse->Tables.empty())
                    received = response->matrixResponse->Tables[0]->Rows.size();
                done = true;
            },
            Value());
        runUntil(done);
        const auto end = Clock::now();
        if (received != std::size_t(kRows)) state.SkipWithError("the bare call lost rows");
        split.add(state, start, middle, end);
    }
    split.report(state);
    state.SetLabel("5,000 rows into the grid screen; floor: the bare bridge call; goal: at most 1.5x (times_floor)");
}
BENCHMARK(BM_PageIntoScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SearchRows(benchmark::State& state) {
    pointAtTheBridge();
    auto grid = tablesGrid();
    auto data = std::dynamic_pointer_cast<TableDataController>(grid->dataController());
    data->navigatePage("First");
    waitForPage(grid, nullptr);

    // The floor's cells: every cell's text, as the search reads it.
    std::vector<std::vector<std::string>> cells;
    for (const ResponseRowPtr& row : data->table()->Rows) {
        std::vector<std::string>& texts = cells.emplace_back();
        for (const ResponseRowColumn& cell : row->Columns) texts.push_back(cell.Value.stringValue());
    }
    const std::string needle = "VALUE_4_";
    constexpr TextComparison comparison{.caseInsensitive = true, .diacriticInsensitive = true};

    Split split;
    for (auto _ : state) {
        const auto start = Clock::now();
        data->searchData(needle);
        const auto middle = Clock::now();
        // The needle folded once, as any search over many cells would.
        const std::u16string folded = foldForComparison(needle, comparison);
        std::size_t found = 0;
        for (const auto& row : cells) {
            for (const std::string& text : row)
                if (containsFolded(text, folded, comparison)) {
                    ++found;
                    break;
                }
        }
        const auto end = Clock::now();
        if (found != data->count() || found == 0) state.SkipWithError("the search and its floor disagree");
        split.add(state, start, middle, end);
    }
    split.report(state);
    state.SetLabel("a search over 5,000 rows; floor: the needle folded once, containsFolded over the cells; goal: at "
                   "most 1.5x (times_floor)");
}
BENCHMARK(BM_SearchRows)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
