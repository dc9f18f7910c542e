// The picture row scaling a chosen 4000x3000 picture down to 1000 points on its longer side
// (reducedImageIfNeeded: a new image context, the picture drawn into it, the result taken
// out), next to the floor: one cairo paint of the same bitmap, scaled by the same factor with
// cairo's default filter, into a bare 1000x750 surface. Target: at most 1.2 times the floor.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "bench/GrainyPhoto.h"
#include "forms/FormImageElement.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMaxLength = 1000;

const Bitmap& photo() {
    static const Bitmap bitmap = grainyPhoto(kWidth, kHeight, 11);
    return bitmap;
}

void BM_ImageElementReduce(benchmark::State& state) {
    auto picture = std::make_shared<UIImage>(photo(), 1);
    FormImageElement element;
    element.setImageMaxLength(kMaxLength);
    for (auto _ : state) {
        element.setImageValue(picture);
        element.reducedImageIfNeeded();
        benchmark::DoNotOptimize(element.imageValue());
    }
    if (element.imageValue()->bitmap().width() != 1000 || element.imageValue()->bitmap().height() != 750)
        state.SkipWithError("the picture was not reduced to 1000x750");
}
BENCHMARK(BM_ImageElementReduce)->Unit(benchmark::kMillisecond);

void BM_CairoScaledPaintFloor(benchmark::State& state) {
    const Bitmap& source = photo();
    const double factor = kMaxLength / kWidth;
    for (auto _ : state) {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 750);
        cairo_t* cairo = cairo_create(target);
        cairo_scale(cairo, factor, factor);
        cairo_set_source_surface(cairo, source.surface(), 0, 0);
        cairo_paint(cairo);
        cairo_destroy(cairo);
        benchmark::DoNotOptimize(target);
        cairo_surface_destroy(target);
    }
    state.SetLabel("floor: one scaled cairo paint of the same bitmap");
}
BENCHMARK(BM_CairoScaledPaintFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
