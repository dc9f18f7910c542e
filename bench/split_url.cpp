// Splitting a web address out of text: an ordinary address, a megabyte of prose with the
// address at its end, and contrived text on which the match gives up at its time limit. The
// floor is ICU's own search with the same pattern and limit on text already in UTF-16.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>

#include "foundation/HTTP.h"
#include "platform/foundation/UTF16.h"

namespace {

const std::string kPattern =
    R"re(\b(https?)://(?:(\S+?)(?::(\S+?))?@)?([a-zA-Z0-9\-.]+)(?::(\d+))?((?:/[a-zA-Z0-9\-._?,'+\&%$=~*!():@\\]*)+)?)re";
constexpr int32_t kTimeLimit = 100;  // as the splitter sets it

std::string address(int variant) {
    return "https://joe:pw@bridge.example.com:" + std::to_string(8440 + variant) + "/api/Bridge";
}

std::string prose(int variant) {
    std::string text;
    while (text.size() < (1u << 20)) text += "The bridge answered with twelve rows of data; see the log for details. ";
    return text + " " + address(variant);
}

std::string contrived(int variant) {
    std::string text(std::size_t(variant), ' ');
    for (int i = 0; i < 20; ++i) {
        text += "http://";
        for (int j = 0; j < 2000; ++j) text += "a:";
    }
    return text;
}

// The regex layer keeps recent subjects and the last match: taking turns with more texts than
// it keeps makes every call convert and search, as calls on fresh text do.
template <class Make>
void splitURL(benchmark::State& state, Make make) {
    std::vector<std::string> texts;
    for (int i = 0; i < 9; ++i) texts.push_back(make(i));
    std::size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(HTTP::SplitURL(texts[next++ % texts.size()]));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texts[0].size()));
}

void icuFind(benchmark::State& state, const std::string& text) {
    const std::u16string pattern = utf16FromUTF8(kPattern), subject = utf16FromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<URegularExpression, decltype(&uregex_close)> regex(
        uregex_open(reinterpret_cast<const UChar*>(pattern.data()), int32_t(pattern.size()), 0, nullptr, &status),
        uregex_close);
    uregex_setTimeLimit(regex.get(), kTimeLimit, &status);
    uregex_setText(regex.get(), reinterpret_cast<const UChar*>(subject.data()), int32_t(subject.size()), &status);
    for (auto _ : state) {
        UErrorCode findStatus = U_ZERO_ERROR;
        benchmark::DoNotOptimize(uregex_find(regex.get(), 0, &findStatus));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_SplitURLAddress(benchmark::State& state) { splitURL(state, address); }
BENCHMARK(BM_SplitURLAddress);
void BM_IcuFindAddress(benchmark::State& state) { icuFind(state, address(0)); }
BENCHMARK(BM_IcuFindAddress);

void BM_SplitURLProse(benchmark::State& state) { splitURL(state, prose); }
BENCHMARK(BM_SplitURLProse)->Unit(benchmark::kMillisecond);
void BM_IcuFindProse(benchmark::State& state) { icuFind(state, prose(0)); }
BENCHMARK(BM_IcuFindProse)->Unit(benchmark::kMillisecond);

void BM_SplitURLContrivedGivesUp(benchmark::State& state) { splitURL(state, contrived); }
BENCHMARK(BM_SplitURLContrivedGivesUp)->Unit(benchmark::kMillisecond);
void BM_IcuFindContrivedGivesUp(benchmark::State& state) { icuFind(state, contrived(0)); }
BENCHMARK(BM_IcuFindContrivedGivesUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
