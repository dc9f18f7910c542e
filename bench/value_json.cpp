// Parsing a large matrix reply into Value, next to the JSON library parsing the same text
// into its own document (the floor).

#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Value.h"

namespace {

// Builds one table whose rows are lists of column number and value pairs. Commas are written
// before every element but the first, so zero rows or columns still give valid JSON.
std::string matrixReply(int rows, int columns) {
    std::string text = R"({"Success":true,"Message":"","Tables":[{"Name":"T","Page":1,"PageSize":5000,"Columns":[)";
    for (int c = 0; c < columns; ++c) {
        if (c) text += ",";
        text += R"({"Name":"Column)" + std::to_string(c) + R"(","Order":)" + std::to_string(c) + "}";
    }
    text += R"(],"Rows":[)";
    for (int r = 0; r < rows; ++r) {
        if (r) text += ",";
        text += R"({"Columns":[)";
        for (int c = 0; c < columns; ++c) {
            if (c) text += ",";
            text += R"({"Column":)" + std::to_string(c) + R"(,"Value":)";
            // Odd columns hold numbers and even ones strings, so both kinds are parsed. In row 3,
            // column 1 holds 3 and column 2 holds "text 3".
            text += c % 2 ? std::to_string(r * c) : "\"text " + std::to_string(r) + "\"";
            text += "}";
        }
        text += "]}";
    }
    // Closes, in order, the rows, the table, the list of tables and the reply.
    return text + "]}]}";
}

const std::string& reply() {
    static const std::string text = matrixReply(5000, 10);
    return text;
}

void BM_ValueFromJSON(benchmark::State& state) {
    for (auto _ : state) {
        Value v = Value::fromJSON(reply());
        benchmark::DoNotOptimize(v);
    }
    // Must equal the row count passed to matrixReply in reply(), here and in the floor, or the
    // rates are wrong.
    state.SetItemsProcessed(state.iterations() * 5000);
    state.SetLabel("rows");
}
BENCHMARK(BM_ValueFromJSON)->Unit(benchmark::kMillisecond);

void BM_JsonLibraryParseFloor(benchmark::State& state) {
    for (auto _ : state) {
        auto document = nlohmann::json::parse(reply());
        // The document is destroyed at the end of each iteration, so freeing it is timed, just as
        // it is for the Value above.
        benchmark::DoNotOptimize(document);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    state.SetLabel("rows");
}
BENCHMARK(BM_JsonLibraryParseFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
