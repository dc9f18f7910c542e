// Image filters on a 1024x768 picture, in megapixels a second: a radius-10 Gaussian blur and
// a point filter (sepia). The blur runs as a pass along the rows and one down the columns; its
// floor, timed in the same iterations, is the same two passes done by cairo's pixel engine
// (pixman's convolution filter, a 21x1 kernel then a 1x21 one, with the same weights): at most
// the floor's time (times_peer).

#include <cmath>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include "bench/GrainyPhoto.h"
#include "bench/PeerTiming.h"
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

void BM_PointFilterSepia(benchmark::State& state) {
    UIImagePtr image = photo();
    for (auto _ : state) benchmark::DoNotOptimize(sepia(*image));
    reportRate(state);
}
BENCHMARK(BM_PointFilterSepia)->Unit(benchmark::kMillisecond);

// The floor: pixman composites the picture through a one-row convolution into a new surface,
// then that through a one-column one into another.
class PixmanBlur {
public:
    PixmanBlur() {
        cairo_surface_t* source = photo()->bitmap().surface();
        cairo_surface_flush(source);
        source_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                           reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(source)),
                                           cairo_image_surface_get_stride(source));
        const std::vector<double> w = weights();
        for (const bool across : {true, false}) {
            std::vector<pixman_fixed_t>& params = across ? across_ : down_;
            params = {pixman_int_to_fixed(across ? int(w.size()) : 1), pixman_int_to_fixed(across ? 1 : int(w.size()))};
            for (double v : w) params.push_back(pixman_double_to_fixed(v));
        }
    }
    ~PixmanBlur() { pixman_image_unref(source_); }

    cairo_surface_t* blur() {
        cairo_surface_t* middle = pass(source_, across_);
        pixman_image_t* between = imageOf(middle);
        cairo_surface_t* out = pass(between, down_);
        pixman_image_unref(between);
        cairo_surface_destroy(middle);
        return out;
    }

private:
    static pixman_image_t* imageOf(cairo_surface_t* surface) {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)),
                                        cairo_image_surface_get_stride(surface));
    }

    static cairo_surface_t* pass(pixman_image_t* from, std::vector<pixman_fixed_t>& params) {
        pixman_image_set_filter(from, PIXMAN_FILTER_CONVOLUTION, params.data(), int(params.size()));
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        pixman_image_t* to = imageOf(out);
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        pixman_image_unref(to);
        cairo_surface_mark_dirty(out);
        return out;
    }

    pixman_image_t* source_;
    std::vector<pixman_fixed_t> across_, down_;
};

void BM_GaussianBlur(benchmark::State& state) {
    UIImagePtr image = photo();
    PixmanBlur floor;
    timeAgainstPeer(state, [&] { benchmark::DoNotOptimize(gaussianBlur(*image, kRadius)); },
                    [&] {
                        cairo_surface_t* out = floor.blur();
                        benchmark::DoNotOptimize(cairo_image_surface_get_data(out));
                        cairo_surface_destroy(out);
                    });
    reportRate(state);
    state.SetLabel("floor: pixman's convolution, a row pass then a column pass; goal: at most 1x (times_peer)");
}
BENCHMARK(BM_GaussianBlur)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
