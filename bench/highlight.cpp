// Colouring a source tab of 20,000 lines (100 keywords, line and block comments) next to its
// floor: the same two patterns run by a bare ICU find loop over the same text, already in
// UTF-16 and with the patterns compiled once.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>

#include "Controller/VisualStudio/SyntaxHighlight.h"

namespace {

std::vector<std::string> keywords() {
    std::vector<std::string> words;
    for (int i = 0; i < 100; ++i) words.push_back("kw" + std::to_string(i) + "x");
    return words;
}

const std::string kComments = "//[^\\r\\n]*|/\\*[\\s\\S]*?\\*/";

// Code lines with keywords and plain words, a line comment every 7th line, a block comment
// every 50th.
const std::string& sourceText() {
    static const std::string text = [] {
        std::string out;
        for (int line = 0; line < 20000; ++line) {
            out += "    kw" + std::to_string(line % 100) + "x value" + std::to_string(line) + " = compute(kw" +
                   std::to_string((line * 7) % 100) + "x, other);";
            if (line % 7 == 0) out += " // note " + std::to_string(line);
            if (line % 50 == 0) out += " /* block\r\n   comment */";
            out += "\r\n";
        }
        return out;
    }();
    return text;
}

void BM_SyntaxHighlightColourRanges(benchmark::State& state) {
    SyntaxHighlight syntax;
    syntax.setKeywords(keywords());
    syntax.setComments(kComments);
    const std::string& text = sourceText();
    std::size_t found = 0;
    for (auto _ : state) {
        const SyntaxHighlight::Ranges ranges = syntax.colourRanges(text);
        found = ranges.keywords.size() + ranges.comments.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["ranges"] = double(found);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_SyntaxHighlightColourRanges)->Unit(benchmark::kMillisecond);

void BM_SyntaxHighlightAttributedString(benchmark::State& state) {
    SyntaxHighlight syntax;
    syntax.setKeywords(keywords());
    syntax.setComments(kComments);
    const std::string& text = sourceText();
    for (auto _ : state) benchmark::DoNotOptimize(syntax.createAttributedString(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_SyntaxHighlightAttributedString)->Unit(benchmark::kMillisecond);

// The floor: both patterns compiled once, the text in UTF-16 once, every match's bounds kept.
void BM_BareICUFindLoop(benchmark::State& state) {
    const std::string& text = sourceText();
    std::u16string subject(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(subject.data()), int32_t(subject.size()), &length, text.data(), int32_t(text.size()),
                  &status);
    subject.resize(std::size_t(length));
    const std::string keywordPattern = SyntaxHighlight::keywordPattern(keywords());
    std::vector<URegularExpression*> regexes;
    for (const std::string& pattern : {keywordPattern, SyntaxHighlight::commentPattern(kComments)}) {
        std::u16string wide(pattern.size(), u'\0');
        int32_t wideLength = 0;
        u_strFromUTF8(reinterpret_cast<UChar*>(wide.data()), int32_t(wide.size()), &wideLength, pattern.data(),
                      int32_t(pattern.size()), &status);
        regexes.push_back(uregex_open(reinterpret_cast<const UChar*>(wide.data()), wideLength, 0, nullptr, &status));
    }
    if (U_FAILURE(status)) {
        state.SkipWithError("the patterns do not compile");
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<std::pair<int32_t, int32_t>> ranges;
        for (URegularExpression* regex : regexes) {
            uregex_setText(regex, reinterpret_cast<const UChar*>(subject.data()), int32_t(subject.size()), &status);
            while (uregex_findNext(regex, &status))
                ranges.emplace_back(uregex_start(regex, 0, &status), uregex_end(regex, 0, &status));
        }
        found = ranges.size();
        benchmark::DoNotOptimize(ranges.data());
    }
    for (URegularExpression* regex : regexes) uregex_close(regex);
    state.counters["ranges"] = double(found);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_BareICUFindLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
