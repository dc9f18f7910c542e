// Matrix calls of 34 and of 5,000 rows to the fake bridge over loopback: the bridge caller's
// whole path (request and body built, posted, the reply parsed into a MatrixResponse and
// delivered on the main queue) next to its floor, measured in the same iteration: the same
// POST with libcurl's easy interface and the reply parsed into a Value. Reported: rows per
// second of the whole path, and the share of its time spent in our layers above the floor.
//
// A matrix call with a 100 MB reply reports the client's peak resident size next to the body
// size; the reading of a 5,000-row reply from its bytes is timed next to the JSON library's
// parse of the same bytes alone.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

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

// One matrix call without paging through the bridge caller, waited for on the main run loop;
// the rows of its first table.
std::size_t callForAllRows() {
    bool done = false;
    std::size_t received = 0;
    BridgeCaller::InvokeAppMatrix(
        tablesType, "Execute", Dictionary{{"PageSize", Value(-1)}}, std::make_shared<Array>(Array{"db"}), ReplyNeed::nothing(), {},
        [&](const BridgeResponsePtr& response) {
            if (response->matrixResponse && !response->matrixResponse->Tables.empty())
                received = response->matrixResponse->Tables[0]->Rows.size();
            done = true;
        },
        Value());
    while (!done) RunLoop::main().runMode(NSDefaultRunLoopMode, 1.0);
    return received;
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
        const std::size_t received = callForAllRows();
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

// The bridge's parse of a reply's bytes (into the response objects) next to the JSON library
// parsing the same bytes into its own document, in the same iteration.
void BM_MatrixReplyParse(benchmark::State& state) {
    const std::string body = matrixReply(int(state.range(0)));
    double oursSeconds = 0, librarySeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            MatrixResponse response;
            response.FromJSON(body);
            benchmark::DoNotOptimize(response.Tables);
        }
        const auto middle = Clock::now();
        {
            auto document = nlohmann::json::parse(body);
            benchmark::DoNotOptimize(document);
        }
        const auto end = Clock::now();
        oursSeconds += std::chrono::duration<double>(middle - start).count();
        librarySeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["library_ms"] = benchmark::Counter(1000 * librarySeconds / double(state.iterations()));
    state.counters["per_library_parse"] = benchmark::Counter(librarySeconds > 0 ? oursSeconds / librarySeconds : 0);
}
BENCHMARK(BM_MatrixReplyParse)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

// ----- A 100 MB reply -----

constexpr std::size_t largeBodySize = 100'000'000;
constexpr const char* largeReplyClientFlag = "--large-reply-client";

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child's side: one call whose reply is the large body, then what it saw on one line:
// rows, peak resident kilobytes before the call and after it, seconds of the call.
int runLargeReplyClient(const char* matrixURL) {
    QuorAppDelegate::ApplicationDelegate()->setUrlBridgeMatrix(matrixURL);
    BridgeCaller::setAppToken("b7d3c2a1-0f4e-4b6a-9c85-6e2d1f0a3b47");
    const long before = peakResidentKilobytes();
    const auto start = Clock::now();
    const std::size_t received = callForAllRows();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%zu %ld %ld %.3f\n", received, before, peakResidentKilobytes(), seconds);
    return 0;
}

// The client runs in a process of its own (this program started again), so that its peak
// resident size is its own: the fake bridge, holding the body, stays in this one.
void BM_LargeMatrixCallPeak(benchmark::State& state) {
    // Rows grow longer with their numbers: estimate, then correct once.
    int rows = int(1000 * largeBodySize / matrixReply(1000).size());
    std::string body = matrixReply(rows);
    rows = int(double(rows) * double(largeBodySize) / double(body.size()));
    body = matrixReply(rows);
    const double bodyMegabytes = double(body.size()) / 1e6;
    bridge().setOverride(FakeBridge::Override{.body = std::move(body)});
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) state.SkipWithError("cannot find this program");
    const std::string command = std::string(self) + " " + largeReplyClientFlag + " " + bridge().matrixURL();

    double peakMegabytes = 0, baselineMegabytes = 0;
    for (auto _ : state) {
        FILE* child = popen(command.c_str(), "r");
        std::size_t received = 0;
        long before = 0, peak = 0;
        double seconds = 0;
        const bool read = child && std::fscanf(child, "%zu %ld %ld %lf", &received, &before, &peak, &seconds) == 4;
        if (child) pclose(child);
        if (!read) state.SkipWithError("the client process failed");
        if (received != std::size_t(rows)) state.SkipWithError("the reply lost rows");
        state.SetIterationTime(seconds);
        peakMegabytes = double(peak) * 1024 / 1e6;
        baselineMegabytes = double(before) * 1024 / 1e6;
    }
    state.counters["rows"] = benchmark::Counter(rows);
    state.counters["body_MB"] = benchmark::Counter(bodyMegabytes);
    state.counters["peak_MB"] = benchmark::Counter(peakMegabytes);
    state.counters["before_call_MB"] = benchmark::Counter(baselineMegabytes);
    state.counters["peak_per_body"] = benchmark::Counter(peakMegabytes / bodyMegabytes);
    bridge().setOverride(std::nullopt);
}
BENCHMARK(BM_LargeMatrixCallPeak)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], largeReplyClientFlag) == 0) return runLargeReplyClient(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
