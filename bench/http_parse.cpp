// Parsing a typical GET request of about 400 bytes, fed in one piece and byte by byte (the
// worst a slow client can do), next to the floor: finding the same request's line ends with
// memchr, which any parser has to do at least.

#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "webserver/http/HTTPMessage.h"

namespace {

// Hands out one string, built on the first call and kept for the whole run. Each benchmark fetches
// it before its loop, so building it is never timed.
const std::string& typicalRequest() {
    static const std::string request =
        "GET /Web/status/index.html?build=1024&configuration=Release HTTP/1.1\r\n"
        "Host: 192.168.1.20:12345\r\n"
        "User-Agent: Stelvane/1.0 (iPad; iOS 9.3; build status viewer; en-us) probe/601.1.46\r\n"
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
        "Accept-Language: en-us\r\n"
        "Accept-Encoding: gzip, deflate\r\n"
        "Connection: keep-alive\r\n"
        "Cache-Control: max-age=0\r\n"
        "If-Modified-Since: Thu, 10 Dec 2026 05:30:25 GMT\r\n"
        "\r\n";
    return request;
}

void BM_ParseRequestInOnePiece(benchmark::State& state) {
    const std::string& request = typicalRequest();
    for (auto _ : state) {
        // The message keeps what it has been fed, so each iteration needs a new one; making and
        // destroying it is therefore part of the measured time.
        auto message = HTTPMessage::emptyRequest();
        message.appendData(request);
        benchmark::DoNotOptimize(message.isHeaderComplete());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(request.size()));
    state.SetLabel(std::to_string(request.size()) + "-byte requests");
}
BENCHMARK(BM_ParseRequestInOnePiece);

void BM_ParseRequestByteByByte(benchmark::State& state) {
    const std::string& request = typicalRequest();
    for (auto _ : state) {
        auto message = HTTPMessage::emptyRequest();
        // The view points at the loop's own copy of the character, which is gone by the next step,
        // so appendData must not hold on to the view after it returns.
        for (char c : request) message.appendData(std::string_view(&c, 1));
        benchmark::DoNotOptimize(message.isHeaderComplete());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(request.size()));
    state.SetLabel(std::to_string(request.size()) + "-byte requests");
}
BENCHMARK(BM_ParseRequestByteByByte);

void BM_LineEndScanFloor(benchmark::State& state) {
    const std::string& request = typicalRequest();
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* at = request.data();
        const char* end = at + request.size();
        // The request has ten line ends, the blank line's included. After the tenth, at equals
        // end, memchr searches zero bytes and returns null, and the loop stops with lines at 10.
        while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            ++lines;
            // Steps past the newline just found; otherwise the next search would find it again
            // without end.
            at = static_cast<const char*>(found) + 1;
        }
        // Uses the count, so that the compiler cannot drop the scan as dead code.
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(request.size()));
    state.SetLabel("requests");
}
BENCHMARK(BM_LineEndScanFloor);

}  // namespace
BENCHMARK_MAIN();
