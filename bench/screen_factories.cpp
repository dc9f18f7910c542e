// The database modules' screen tables on their hot path: a list of 5,000 tiles asks for its
// child screen's record once per tile (for the tile's image), then every id of the module's
// table is asked for once, as menus do when they load. Next to it, measured in the same
// iteration, the floor: as many empty BridgeScreenData made and released. Each module's
// first list is the tile list (its databases, users or schemas), whose child is the heaviest
// kind of record: a list with its parameter recipe, keys and, for SQL Server, its script
// recipe. The goal is at most 3x the floor ("per_floor").

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Controller/DB2/DB2ScreenFactory.h"
#include "Controller/MySql/MySqlScreenFactory.h"
#include "Controller/Oracle/OracleScreenFactory.h"
#include "Controller/PostgreSql/PostgreSqlScreenFactory.h"
#include "Controller/SqlServer/SqlServerScreenFactory.h"
#include "screens/ScreenConstants.h"

namespace {

constexpr int kTiles = 5000;

using Factory = std::function<BridgeScreenDataPtr(const std::string&, const ParentPtr&)>;

struct Module {
    const char* application;
    Factory GetScreen;
    // The list a log-on lands on; its tiles ask for its child.
    const char* tileList;
};

const std::vector<Module>& modules() {
    static const std::vector<Module> all = {
        {APP_MYSQL, &MySqlScreenFactory::GetScreen, "SCREEN_MYSQL_DATABASES"},
        {APP_POSTGRESQL, &PostgreSqlScreenFactory::GetScreen, "SCREEN_POSTGRESQL_DATABASES"},
        {APP_SQLSERVER, &SqlServerScreenFactory::GetScreen, "SCREEN_SQLSERVER_DATABASES"},
        {APP_ORACLE, &OracleScreenFactory::GetScreen, "SCREEN_ORACLE_USERS"},
        {APP_DB2, &DB2ScreenFactory::GetScreen, "SCREEN_DB2_SCREEN_DB2_SCHEMA"},
    };
    return all;
}

// The ids of the module's table, from the transcription the tests compare the tables with.
std::vector<std::string> screenIds(const std::string& application) {
    std::ifstream file(std::string(STELVANE_SOURCE_DIR) + "/tests/fixtures/screens/module-screens.json");
    std::stringstream text;
    text << file.rdbuf();
    const Value tables = Value::fromJSON(text.str());
    std::vector<std::string> ids;
    for (const Value& module : tables["modules"].asArray())
        if (module["application"].stringValue() == application)
            for (const Value& row : module["screens"].asArray()) ids.push_back(row["id"].stringValue());
    return ids;
}

void BM_ScreenRecords(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Module& module = modules()[std::size_t(state.range(0))];
    const std::vector<std::string> ids = screenIds(module.application);

    // The tile list, opened from the saved servers, and the node its tiles are asked from.
    auto servers = std::make_shared<ScreenData>();
    servers->application = module.application;
    servers->toSegue = SEGUE_MENU;
    auto fromServers = std::make_shared<Parent>();
    fromServers->setScreen(servers);
    BridgeScreenDataPtr list = module.GetScreen(module.tileList, fromServers);
    auto fromList = std::make_shared<Parent>();
    fromList->setScreen(list);
    fromList->setParent(fromServers);
    const std::string child = list->childscreen;

    const std::size_t records = kTiles + ids.size();
    double oursSeconds = 0;
    double floorSeconds = 0;
    std::size_t imageBytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int tile = 0; tile < kTiles; ++tile) {
            BridgeScreenDataPtr record = module.GetScreen(child, fromList);
            imageBytes += record->image.size();
        }
        for (const std::string& id : ids) {
            BridgeScreenDataPtr record = module.GetScreen(id, fromList);
            benchmark::DoNotOptimize(record);
        }
        const auto middle = Clock::now();
        for (std::size_t i = 0; i < records; ++i) {
            auto record = std::make_shared<BridgeScreenData>();
            benchmark::DoNotOptimize(record);
        }
        const auto end = Clock::now();
        oursSeconds += std::chrono::duration<double>(middle - start).count();
        floorSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    benchmark::DoNotOptimize(imageBytes);
    const double ratio = floorSeconds > 0 ? oursSeconds / floorSeconds : 0;
    state.SetLabel(std::string(module.application) + ": " + std::to_string(kTiles) + " x " + child + " + " +
                   std::to_string(ids.size()) + " ids; goal at most 3x the floor, " + (ratio <= 3 ? "met" : "MISSED"));
    state.counters["ns/record"] = benchmark::Counter(1e9 * oursSeconds / double(records * state.iterations()));
    state.counters["floor_ns/record"] =
        benchmark::Counter(1e9 * floorSeconds / double(records * state.iterations()));
    state.counters["per_floor"] = benchmark::Counter(ratio);
    state.counters["goal"] = 3;
}
BENCHMARK(BM_ScreenRecords)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
