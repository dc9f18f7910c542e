// The picture row scaling a chosen 4000x3000 picture down to 1000 points on its longer side
// (reducedImageIfNeeded: the new bitmap made, the picture drawn into it, the result kept as the
// row's picture), next to the floor in the same iterations: one cairo paint of the same bitmap,
// scaled by the same factor with cairo's default filter and padded at the edges as the row pads
// it, into a bare 1000x750 surface. Goal: at most 1.2 times the floor (times_floor).

#include <chrono>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "bench/GrainyPhoto.h"
#include "forms/FormImageElement.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMaxLength = 1000;
constexpr double kGoal = 1.2;

const Bitmap& photo() {
    static const Bitmap bitmap = grainyPhoto(kWidth, kHeight, 11);
    return bitmap;
}

void paintFloor(const Bitmap& source) {
    const double factor = kMaxLength / kWidth;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 750);
    cairo_t* cairo = cairo_create(target);
    cairo_scale(cairo, factor, factor);
    cairo_set_source_surface(cairo, source.surface(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    benchmark::DoNotOptimize(target);
    cairo_surface_destroy(target);
}

// The row, then the floor, in every iteration; the iteration time is the row's. Half of the
// iterations put the floor first, so that neither side always finds the other's memory freed.
void BM_ImageElementReduce(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto picture = std::make_shared<UIImage>(photo(), 1);
    FormImageElement element;
    element.setImageMaxLength(kMaxLength);
    double ours = 0, floor = 0;
    bool floorFirst = false;
    for (auto _ : state) {
        auto reduce = [&] {
            const auto start = Clock::now();
            element.setImageValue(picture);
            element.reducedImageIfNeeded();
            benchmark::DoNotOptimize(element.imageValue());
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        auto paint = [&] {
            const auto start = Clock::now();
            paintFloor(photo());
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        double seconds;
        if (floorFirst) floor += paint(), seconds = reduce();
        else seconds = reduce(), floor += paint();
        floorFirst = !floorFirst;
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    if (element.imageValue()->bitmap().width() != 1000 || element.imageValue()->bitmap().height() != 750) {
        state.SkipWithError("the picture was not reduced to 1000x750");
        return;
    }
    const double ratio = floor > 0 ? ours / floor : 0;
    state.counters["floor_ms"] = 1000 * floor / double(state.iterations());
    state.counters["times_floor"] = ratio;
    state.counters["goal"] = kGoal;
    state.SetLabel(std::string("floor: one scaled, padded cairo paint; goal at most 1.2x, ") +
                   (ratio <= kGoal ? "met" : "MISSED"));
}
BENCHMARK(BM_ImageElementReduce)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
