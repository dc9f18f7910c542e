// Scrolling a grid of 1,000 rows by 8 columns of labelled cells one screen a frame in a
// 1024x768 window: each frame moves the content, lets the collection view reuse its cells
// for the rows that came into view and draws the window (the goal is under 8 ms a frame).
// The floor draws the same cells and labels straight into the bitmap, without views.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/PlainLabelGrid.h"
#include "platform/graphics/TextLayout.h"

namespace {

constexpr std::int64_t kRows = PlainLabelGrid::rows;
constexpr std::int64_t kColumns = PlainLabelGrid::columns;

void BM_GridScrollFrame(benchmark::State& state) {
    PlainLabelGrid grid;
    Bitmap bitmap(1024, 768);
    for (auto _ : state) {
        grid.frame(bitmap);
        benchmark::DoNotOptimize(bitmap.surface());
    }
    state.SetLabel("1000 x 8 grid, one screen a frame");
}
BENCHMARK(BM_GridScrollFrame)->Unit(benchmark::kMillisecond);

void BM_GridDirectDrawingFloor(benchmark::State& state) {
    Bitmap bitmap(1024, 768);
    TextStyle label;
    label.font = {"DejaVu Sans", false, 14};
    const double pitch = 45;  // a 44-point cell and a line between
    const double columnWidth = 1024.0 / kColumns;
    const double lineHeight = TextLayout::lineHeight(label.font);
    const double bottom = kRows * pitch - 768;
    double y = 0;
    for (auto _ : state) {
        y = y + 768 > bottom ? 0 : y + 768;
        CGContext c(bitmap);
        c.setFillColor({1, 1, 1, 1});
        c.fillRect(CGRectMake(0, 0, 1024, 768));
        for (std::int64_t row = std::int64_t(y / pitch); double(row) * pitch < y + 768; ++row)
            for (std::int64_t column = 0; column < kColumns; ++column) {
                CGRect cell = CGRectMake(double(column) * columnWidth, double(row) * pitch - y, 126, 44);
                c.setFillColor({0.93, 0.93, 0.93, 1});
                c.fillRect(cell);
                TextLayout::draw(c, "R" + std::to_string(row + 1) + " C" + std::to_string(column + 1),
                                 CGRectMake(cell.origin.x + 4, cell.origin.y + 4 + (36 - lineHeight) / 2, 118, lineHeight), label);
            }
        benchmark::DoNotOptimize(bitmap.surface());
    }
    state.SetLabel("floor: the same cells drawn without views");
}
BENCHMARK(BM_GridDirectDrawingFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
