// The CSV writer on 100,000 rows of 10 mixed columns and the parser on a 50 MB file, each next
// to Python's csv module on the same data (bench/csv.py, timed inside Python) in the same
// iterations. The figure is times_python: how many times as fast as Python's ours is (goal: 5).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "reports/csv/CSVParser.h"
#include "reports/csv/CSVWriter.h"
#include "reports/csv/NSArray+CSVAdditions.h"

#ifndef STELVANE_SOURCE_DIR
#define STELVANE_SOURCE_DIR "."
#endif

namespace {

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("stelvane-bench-csv-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Text, numbers, quotes, commas, line breaks and non-ASCII, mixed as a grid export holds them.
Array mixedRows(int count) {
    static const char* words[] = {"disk", "server one", "caf\u00e9", "a,b", "say \"hi\"", "two\nlines", "\u4e2d\u6587",
                                  "", "  padded  ", "C:\\Data\\file.mdf"};
    std::mt19937 random(42);
    Array rows;
    rows.reserve(std::size_t(count));
    for (int r = 0; r < count; ++r) {
        Array row;
        row.reserve(10);
        for (int c = 0; c < 10; ++c) {
            switch (c % 4) {
            case 0: row.emplace_back(words[random() % 10]); break;
            case 1: row.emplace_back(std::int64_t(random() % 1000000)); break;
            case 2: row.emplace_back(double(random() % 100000) / 100.0); break;
            default: row.emplace_back(std::string(words[random() % 10]) + " " + std::to_string(r)); break;
            }
        }
        rows.emplace_back(std::move(row));
    }
    return rows;
}

const Array& writerRows() {
    static const Array rows = mixedRows(100000);
    return rows;
}

// About 50 MB written by the writer: the mixed rows, as many times over as it takes.
const std::string& parserFile() {
    static const std::string path = [] {
        const std::string file = (workFolder() / "input.csv").string();
        const Array& rows = writerRows();
        auto write = [&](int copies) {
            auto writer = CSVWriter::forWritingToCSVFile(file);
            for (int copy = 0; copy < copies; ++copy)
                for (const Value& row : rows) writer->writeLineOfFields(row.asArray());
            writer->closeStream();
        };
        write(1);
        const auto once = std::filesystem::file_size(file);
        write(int((50'000'000 + once - 1) / once));
        return file;
    }();
    return path;
}

double python(const std::string& arguments) {
    // Debian's interpreter, the one the project's scripts are run with, not whichever is first on PATH.
    const std::string command = STELVANE_PYTHON " -I " STELVANE_SOURCE_DIR "/bench/csv.py " + arguments;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = ::pclose(pipe);
    return read && status == 0 ? std::atof(line) : -1;
}

// Ours and Python's as neighbours in each iteration, each the best of three runs, so that
// both see the same load. The counters give Python's time and how many times as fast as Python
// ours is, next to the goal.
constexpr double kGoal = 5;

template <class Run>
double bestOfThree(Run&& run) {
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) return -1;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

template <class Run>
void timeAgainstPython(benchmark::State& state, Run&& ours, const std::string& pythonArguments, std::int64_t bytes) {
    double oursTotal = 0, pythonTotal = 0;
    for (auto _ : state) {
        const double seconds = bestOfThree(ours);
        const double python = ::python(pythonArguments);
        if (seconds < 0 || python < 0) {
            state.SkipWithError(seconds < 0 ? "ours failed" : "python3 failed");
            return;
        }
        oursTotal += seconds;
        pythonTotal += python;
        state.SetIterationTime(seconds);
    }
    if (bytes > 0) state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["python_ms"] = 1000 * pythonTotal / double(state.iterations());
    state.counters["times_python"] = oursTotal > 0 ? pythonTotal / oursTotal : 0;
    state.counters["goal"] = kGoal;
    state.SetLabel(oursTotal > 0 && pythonTotal / oursTotal >= kGoal ? "goal: at least 5x Python's csv, met"
                                                                   : "goal: at least 5x Python's csv, MISSED");
}

void BM_CSVWriterRows(benchmark::State& state) {
    const Array& rows = writerRows();
    const std::string file = (workFolder() / "written.csv").string();
    const std::string json = (workFolder() / "rows.json").string();
    if (!std::filesystem::exists(json)) std::ofstream(json) << *Value(rows).toJSON();
    const std::string out = (workFolder() / "python-written.csv").string();
    timeAgainstPython(
        state,
        [&] {
            auto writer = CSVWriter::forWritingToCSVFile(file);
            for (const Value& row : rows) writer->writeLineOfFields(row.asArray());
            return writer->closeStream();
        },
        "write '" + json + "' '" + out + "'", 0);
    state.SetItemsProcessed(state.iterations() * std::int64_t(rows.size()));
}
BENCHMARK(BM_CSVWriterRows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The lines of a 50 MB file read whole, as arrayWithContentsOfCSVFile gives them.
void BM_CSVParserFile(benchmark::State& state) {
    const std::string& file = parserFile();
    timeAgainstPython(
        state,
        [&] {
            auto lines = arrayWithContentsOfCSVFile(file, CSVParserOptionsSanitizesFields);
            benchmark::DoNotOptimize(lines);
            return lines.has_value();
        },
        "read '" + file + "'", std::int64_t(std::filesystem::file_size(file)));
}
BENCHMARK(BM_CSVParserFile)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The parser alone, with a delegate that keeps nothing: what building the lines costs shows
// as the difference to BM_CSVParserFile.
void BM_CSVParserFileEventsOnly(benchmark::State& state) {
    class Ignoring : public CSVParserDelegate {};
    const std::string& file = parserFile();
    auto delegate = std::make_shared<Ignoring>();
    for (auto _ : state) {
        auto parser = CSVParser::withContentsOfCSVFile(file);
        parser->setDelegate(delegate);
        parser->setSanitizesFields(true);
        parser->parse();
        if (parser->error()) state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(file)));
}
BENCHMARK(BM_CSVParserFileEventsOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(workFolder());
    return 0;
}
