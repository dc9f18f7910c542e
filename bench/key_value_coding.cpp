// Filling reply cells by key (what reading a matrix reply does for every cell), next to
// setting the same members directly (the floor); and the string formatter next to snprintf.

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/StringFormat.h"

namespace {

// Both cell benchmarks fill this type, one through the property table and one through the public
// members. The data sets only Column and Value, so name and header stay empty in each.
class Cell : public Object {
public:
    static const PropertyTable& classProperties() {
        // Built once, on the first call, starting from the table of Object; later calls only
        // return the reference.
        static const PropertyTable table = PropertyTable::declare<Cell>(Object::classProperties())
                                               .property("Column", &Cell::column)
                                               .property("Value", &Cell::value)
                                               .property("Name", &Cell::name)
                                               .property("Header", &Cell::header);
        return table;
    }
    const PropertyTable& properties() const override { return classProperties(); }

    std::uint64_t column = 0;
    Value value;
    std::optional<std::string> name;
    std::optional<std::string> header;
};

// Shared by both cell benchmarks, so they read the same data. Being static, it outlives the
// references the loops take into it.
const Value& cellDictionary() {
    static const Value cell = Value::dictionary({{"Column", 3}, {"Value", "text 42"}});
    return cell;
}

void BM_CellByKey(benchmark::State& state) {
    for (auto _ : state) {
        Cell cell;
        // Each key is matched to its member at run time: "Column" puts 3 in column, "Value" puts
        // "text 42" in value.
        for (const auto& [key, value] : cellDictionary().asDictionary()) cell.setValueForKey(key, value);
        benchmark::DoNotOptimize(cell.column);
    }
}
BENCHMARK(BM_CellByKey);

void BM_CellDirect(benchmark::State& state) {
    for (auto _ : state) {
        Cell cell;
        const Dictionary& d = cellDictionary().asDictionary();
        // The floor still pays for two dictionary lookups and this conversion; only the setting by
        // key is left out.
        cell.column = d.get("Column").unsignedValue();
        cell.value = d.get("Value");
        benchmark::DoNotOptimize(cell.column);
    }
}
BENCHMARK(BM_CellDirect);

void BM_StringWithFormat(benchmark::State& state) {
    // Made before the loop, so wrapping the arguments as Values is not timed.
    const std::vector<Value> arguments{Value("Grid"), Value(1234), Value(3.14159)};
    for (auto _ : state) benchmark::DoNotOptimize(stringWithFormat("%@ has %ld rows, %0.4f", arguments));
}
BENCHMARK(BM_StringWithFormat);

void BM_Snprintf(benchmark::State& state) {
    const std::string name = "Grid";
    for (auto _ : state) {
        char buffer[128];
        // Gives "Grid has 1234 rows, 3.1416", 26 characters, well within the buffer. The L suffix
        // matters: %ld reads a long.
        std::snprintf(buffer, sizeof buffer, "%s has %ld rows, %0.4f", name.c_str(), 1234L, 3.14159);
        benchmark::DoNotOptimize(std::string(buffer));
    }
}
BENCHMARK(BM_Snprintf);

}  // namespace

BENCHMARK_MAIN();
