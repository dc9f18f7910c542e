// Bridge calls over loopback: small POSTs to the fake bridge through a JSON request operation
// (network thread, main-queue delivery, JSON parse), next to the same loop on libcurl's easy
// interface alone, the floor. Then parsing a 5,000-row matrix reply as the operation does.

#include <string>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "bridge/JSONRequestOperation.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/net/NSStringEncoding.h"
#include "tests/support/fakebridge/FakeBridge.h"

namespace {

// Both POST benchmarks send this same body, so their difference comes from the client path and not
// from the payload.
const std::string logOnCall =
    R"({"Type":"DuzoRiriva.Service.Authentication, DuzoRiriva.Service","Method":"GetToken","Parameters":["admin","5ebe2294ecd0e0f08eab7690d2a6ee69"]})";

// Started by the first caller and shared by both POST benchmarks. The object is deliberately left
// undeleted, so no destructor runs for it at exit.
FakeBridge& bridge() {
    static FakeBridge* shared = new FakeBridge(FakeBridge::Options{.keepAlive = true});
    return *shared;
}

void BM_BridgePostThroughOperation(benchmark::State& state) {
    NSURLRequest request(*NSURL::URLWithString(bridge().bridgeURL()));
    request.setHTTPMethod("POST");
    request.setValue("application/json; charset=utf-8", "Content-Type");
    request.setHTTPBody(Bytes(logOnCall.begin(), logOnCall.end()));
    for (auto _ : state) {
        // The handlers capture these two flags by reference, so an iteration must not end before
        // one of the handlers has run; the wait on done guarantees that.
        bool done = false;
        bool ok = false;
        auto operation = JSONRequestOperation::JSONRequestOperationWithRequest(
            request,
            [&](const NSURLRequest&, const NSHTTPURLResponsePtr&, const Value& JSON) {
                ok = JSON["Success"].boolValue();
                done = true;
            },
            [&](const NSURLRequest&, const NSHTTPURLResponsePtr&, const NSError&, const Value&) { done = true; });
        // The handlers are delivered through the main queue, so this thread has to keep its run
        // loop turning; simply blocking here would hold back the very handler that sets done. The
        // 1.0 limits a single turn, after which done is tested again.
        operation->start();
        while (!done) RunLoop::main().runMode(NSDefaultRunLoopMode, 1.0);
        // ok stays false both when the failure handler ran and when a reply arrived whose Success
        // is not true.
        if (!ok) state.SkipWithError("the call failed");
    }
    state.SetLabel("per call");
}
// Real time is used because waiting for the network and for other threads hardly shows in this
// thread's CPU time.
BENCHMARK(BM_BridgePostThroughOperation)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// libcurl may hand over a reply in several pieces, so each is appended. Returning any count other
// than the bytes received would make libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

void BM_BridgePostThroughCurlEasy(benchmark::State& state) {
    // One handle serves all iterations, which lets libcurl reuse an open connection instead of
    // connecting for each call.
    CURL* easy = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    // A header name with nothing after the colon removes that header, so libcurl never pauses for
    // a 100 Continue answer before sending the body.
    headers = curl_slist_append(headers, "Expect:");
    const std::string url = bridge().bridgeURL();
    std::string reply;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer to the body, which must therefore outlive the transfers;
    // logOnCall lives as long as the program.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, logOnCall.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(logOnCall.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    for (auto _ : state) {
        // collect only appends, so without this the replies of earlier calls would pile up.
        reply.clear();
        if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("the call failed");
        benchmark::DoNotOptimize(reply);
    }
    // The handle refers to this list without copying it, so it can be freed only after the last
    // transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    state.SetLabel("per call, the floor");
}
BENCHMARK(BM_BridgePostThroughCurlEasy)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Builds a reply with one table of four columns. Row 1 holds table_1, InnoDB, 137 and
// 2016-03-02T10:20:30; zero rows give an empty but still valid Rows array.
std::string matrixReply(int rows) {
    std::string text = R"({"Success":true,"Message":null,"Id":"5f0c8e52","Tables":[{"Name":"Tables","CurrentPage":1,"TotalPages":1,)"
                       R"("Columns":[{"Name":"Name","Header":"Name","Type":"String","Length":64,"Order":1,"Hide":"N"},)"
                       R"({"Name":"Engine","Header":"Engine","Type":"String","Length":16,"Order":2,"Hide":"N"},)"
                       R"({"Name":"Rows","Header":"Rows","Type":"Int64","Length":12,"Order":3,"Hide":"N"},)"
                       R"({"Name":"Created","Header":"Created","Type":"DateTime","Length":24,"Order":4,"Hide":"N"}],"Rows":[)";
    for (int i = 1; i <= rows; ++i) {
        if (i > 1) text += ",";
        text += R"({"Order":)" + std::to_string(i) + R"(,"Columns":[{"Column":1,"Value":"table_)" + std::to_string(i) +
                R"("},{"Column":2,"Value":"InnoDB"},{"Column":3,"Value":)" + std::to_string(i * 137) +
                R"(},{"Column":4,"Value":"2016-03-0)" + std::to_string(i % 9 + 1) + R"(T10:20:30"}]})";
    }
    return text + "]}]}";
}

// What the JSON step does with a reply: decode the bytes as text, then parse them.
void BM_ParseMatrixReply5000Rows(benchmark::State& state) {
    const std::string text = matrixReply(5000);
    const Bytes bytes(text.begin(), text.end());
    for (auto _ : state) {
        // Decoding is timed together with the parse, while building the reply and its bytes stays
        // outside the loop.
        const auto decoded = stringFromBytes(bytes, NSUTF8StringEncoding);
        Value parsed = Value::fromJSON(*decoded);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.SetLabel(std::to_string(bytes.size() / 1024) + " KiB");
}
BENCHMARK(BM_ParseMatrixReply5000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
