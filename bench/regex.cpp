// isMatchedByRegex through the pattern cache (the same pattern again, and two patterns taking
// turns, each found again through its lookaside hint), next to compiling the pattern with
// uregex_open on every call (the floor the cache has to beat).

#include <string>

#include <benchmark/benchmark.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>

#include "support/regex/NSString+StringRegexAdditions.h"

namespace {

const std::string kPattern = "^(https?)://([^:/]+)(?::(\\d+))?(/.*)?$";
const std::string kSubject = "https://bridge.example.org:8443/api/BridgeMatrix";

void BM_IsMatchedByRegexCached(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(isMatchedByRegex(kSubject, kPattern));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsMatchedByRegexCached);

void BM_IsMatchedByRegexTwoPatternsTakingTurns(benchmark::State& state) {
    const std::string patterns[2] = {kPattern, "^(https?)://([^/]+)(/.*)?$"};
    std::size_t turn = 0;
    for (auto _ : state) benchmark::DoNotOptimize(isMatchedByRegex(kSubject, patterns[turn++ & 1]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsMatchedByRegexTwoPatternsTakingTurns);

void BM_UregexOpenEveryCall(benchmark::State& state) {
    for (auto _ : state) {
        UChar pattern[128], subject[128];
        int32_t patternLength = 0, subjectLength = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(pattern, 128, &patternLength, kPattern.data(), int32_t(kPattern.size()), &status);
        u_strFromUTF8(subject, 128, &subjectLength, kSubject.data(), int32_t(kSubject.size()), &status);
        URegularExpression* regex = uregex_open(pattern, patternLength, 0, nullptr, &status);
        uregex_setText(regex, subject, subjectLength, &status);
        benchmark::DoNotOptimize(uregex_find(regex, 0, &status));
        uregex_close(regex);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UregexOpenEveryCall);

}  // namespace

BENCHMARK_MAIN();
