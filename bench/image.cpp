// Image filters on a 1024x768 picture, in megapixels a second: a radius-10 Gaussian blur and
// a point filter (sepia), next to the same blur done by cairo's pixel engine (pixman's
// convolution filters, the floor to beat or match) with the same 21-tap weights, both as a
// full 21x21 kernel and as its separable form.

#include <cmath>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include "bench/GrainyPhoto.h"
#include "support/image/ImageFilter.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kRadius = 10;

UIImagePtr photo() {
    static UIImagePtr image = std::make_shared<UIImage>(grainyPhoto(kWidth, kHeight, 7), 1);
    return image;
}

void reportRate(benchmark::State& state) {
    state.counters["Mpx/s"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

std::vector<double> weights() {
    std::vector<double> w;
    double sum = 0;
    for (int k = -kRadius; k <= kRadius; ++k) {
        w.push_back(std::exp(-double(k * k) / (2.0 * kRadius * kRadius)));
        sum += w.back();
    }
    for (double& v : w) v /= sum;
    return w;
}

void BM_GaussianBlur(benchmark::State& state) {
    UIImagePtr image = photo();
    for (auto _ : state) benchmark::DoNotOptimize(gaussianBlur(*image, kRadius));
    reportRate(state);
}
BENCHMARK(BM_GaussianBlur)->Unit(benchmark::kMillisecond);

void BM_PointFilterSepia(benchmark::State& state) {
    UIImagePtr image = photo();
    for (auto _ : state) benchmark::DoNotOptimize(sepia(*image));
    reportRate(state);
}
BENCHMARK(BM_PointFilterSepia)->Unit(benchmark::kMillisecond);

// The floor: pixman composites the picture through a convolution filter into a new surface.
void pixmanBlur(benchmark::State& state, bool separable) {
    cairo_surface_t* source = photo()->bitmap().surface();
    cairo_surface_flush(source);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                   reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(source)),
                                                   cairo_image_surface_get_stride(source));
    std::vector<double> w = weights();
    const int n = int(w.size());
    std::vector<pixman_fixed_t> params;
    if (separable) {
        params = {pixman_int_to_fixed(n), pixman_int_to_fixed(n), pixman_int_to_fixed(0), pixman_int_to_fixed(0)};
        for (int pass = 0; pass < 2; ++pass) {
            for (double v : w) params.push_back(pixman_double_to_fixed(v));
        }
    } else {
        params = {pixman_int_to_fixed(n), pixman_int_to_fixed(n)};
        for (double a : w) {
            for (double b : w) params.push_back(pixman_double_to_fixed(a * b));
        }
    }
    pixman_image_set_filter(src, separable ? PIXMAN_FILTER_SEPARABLE_CONVOLUTION : PIXMAN_FILTER_CONVOLUTION,
                            params.data(), int(params.size()));
    for (auto _ : state) {
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                       reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(out)),
                                                       cairo_image_surface_get_stride(out));
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        cairo_surface_mark_dirty(out);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(out));
        pixman_image_unref(dst);
        cairo_surface_destroy(out);
    }
    pixman_image_unref(src);
    reportRate(state);
}

void BM_CairoPixmanBlurFloor(benchmark::State& state) { pixmanBlur(state, false); }
BENCHMARK(BM_CairoPixmanBlurFloor)->Unit(benchmark::kMillisecond);

void BM_CairoPixmanSeparableBlurFloor(benchmark::State& state) { pixmanBlur(state, true); }
BENCHMARK(BM_CairoPixmanSeparableBlurFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
