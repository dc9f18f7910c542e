// Matrix calls of 34 and of 5,000 rows to the fake bridge over loopback: the bridge caller's
// whole path (request and body built, posted, the reply parsed into a MatrixResponse and
// delivered on the main queue) next to its floor, measured in the same iteration: the same
// POST with libcurl's easy interface and the reply parsed into a Value. Reported: rows per
// second of the whole path, and the share of its time spent in our layers above the floor.

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "bench/MatrixReply.h"
#include "bridge/BridgeCaller.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/dispatch/RunLoop.h"
#include "tests/support/fakebridge/FakeBridge.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* tablesType = "Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql";

FakeBridge& bridge() {
    static FakeBridge* shared = new FakeBridge(FakeBridge::Options{.keepAlive = true});
    return *shared;
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

void BM_MatrixCall(benchmark::State& state) {
    const int rows = int(state.range(0));
    bridge().setOverride(FakeBridge::Override{.body = matrixReply(rows)});
    QuorAppDelegate::ApplicationDelegate()->setUrlBridgeMatrix(bridge().matrixURL());
    BridgeCaller::setAppToken("b7d3c2a1-0f4e-4b6a-9c85-6e2d1f0a3b47");
    const std::string floorBody =
        R"({"PageSize":-1,"Type":"Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql","Method":"Execute","Parameters":["b7d3c2a1-0f4e-4b6a-9c85-6e2d1f0a3b47","db"],"Tables":[]})";

    CURL* easy = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    headers = curl_slist_append(headers, "Expect:");
    const std::string url = bridge().matrixURL();
    std::string reply;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, floorBody.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);

    double wholeSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        bool done = false;
        std::size_t received = 0;
        BridgeCaller::InvokeAppMatrix(tablesType, "Execute", Dictionary{{"PageSize", Value(-1)}}, std::make_shared<Array>(Array{"db"}), {},
                                      [&](const BridgeResponsePtr& response) {
                                          if (response->matrixResponse && !response->matrixResponse->Tables.empty())
                                              received = response->matrixResponse->Tables[0]->Rows.size();
                                          done = true;
                                      },
                                      Value());
        while (!done) RunLoop::main().runMode(NSDefaultRunLoopMode, 1.0);
        const auto middle = Clock::now();
        if (received != std::size_t(rows)) state.SkipWithError("the reply lost rows");

        reply.clear();
        if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("the floor's POST failed");
        const Value parsed = Value::fromJSON(reply, static_cast<std::string*>(nullptr));
        benchmark::DoNotOptimize(parsed);
        const auto end = Clock::now();
        wholeSeconds += std::chrono::duration<double>(middle - start).count();
        floorSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    state.counters["rows/s"] = benchmark::Counter(double(rows) * double(state.iterations()) / wholeSeconds);
    state.counters["floor_ms"] = benchmark::Counter(1000 * floorSeconds / double(state.iterations()));
    state.counters["share_above_floor"] = benchmark::Counter(wholeSeconds > 0 ? (wholeSeconds - floorSeconds) / wholeSeconds : 0);
    bridge().setOverride(std::nullopt);
}
BENCHMARK(BM_MatrixCall)->Arg(34)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The reading step alone: a parsed 5,000-row reply into the response objects.
void BM_MatrixReplyReading(benchmark::State& state) {
    const Value parsed = Value::fromJSON(matrixReply(int(state.range(0))), static_cast<std::string*>(nullptr));
    for (auto _ : state) {
        MatrixResponse response;
        response.FromDictionary(parsed);
        benchmark::DoNotOptimize(response.Tables);
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatrixReplyReading)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
