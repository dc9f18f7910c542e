// Image filters on a 1024x768 picture, in megapixels a second: a radius-10 Gaussian blur and
// a point filter (sepia). The blur runs as a pass along the rows and one down the columns; its
// floor, timed in the same iterations, is the same two passes written the bare way (BareBlur):
// at most 1.5 times the floor (times_peer).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>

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

// The floor: the same blur written the bare way, over the picture's own pixels: a pass along
// each row into a float buffer, then one down the columns into a new surface, the 21 weights in
// floats, neighbours outside the picture counting as nothing. (pixman's convolution filter, the
// earlier floor, takes the whole 21x21 kernel at every pixel and so did 20 times the work.)
class BareBlur {
public:
    BareBlur() {
        for (double w : weights()) weights_.push_back(float(w));
    }

    cairo_surface_t* blur() {
        cairo_surface_t* source = photo()->bitmap().surface();
        cairo_surface_flush(source);
        const unsigned char* in = cairo_image_surface_get_data(source);
        const int inStride = cairo_image_surface_get_stride(source);
        const int n = int(weights_.size()), half = n / 2;
        // Made for each blur, as the application's is: its first touch is part of the work.
        std::vector<float> across(std::size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            const unsigned char* row = in + std::ptrdiff_t(y) * inStride;
            float* out = &across[std::size_t(y) * kWidth * 4];
            for (int x = 0; x < kWidth; ++x) {
                float sum[4] = {0, 0, 0, 0};
                const int from = std::max(0, x - half), to = std::min(kWidth - 1, x + half);
                for (int k = from; k <= to; ++k) {
                    const float w = weights_[std::size_t(k - x + half)];
                    for (int c = 0; c < 4; ++c) sum[c] += w * float(row[k * 4 + c]);
                }
                for (int c = 0; c < 4; ++c) out[x * 4 + c] = sum[c];
            }
        }
        cairo_surface_t* result = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        unsigned char* data = cairo_image_surface_get_data(result);
        const int stride = cairo_image_surface_get_stride(result);
        std::vector<float> sum(std::size_t(kWidth) * 4);
        for (int y = 0; y < kHeight; ++y) {
            std::fill(sum.begin(), sum.end(), 0.0f);
            const int from = std::max(0, y - half), to = std::min(kHeight - 1, y + half);
            for (int k = from; k <= to; ++k) {
                const float w = weights_[std::size_t(k - y + half)];
                const float* row = &across[std::size_t(k) * kWidth * 4];
                for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += w * row[i];
            }
            unsigned char* out = data + std::ptrdiff_t(y) * stride;
            for (std::size_t i = 0; i < sum.size(); ++i) out[i] = (unsigned char)std::min(255.0f, sum[i]);
        }
        cairo_surface_mark_dirty(result);
        return result;
    }

private:
    std::vector<float> weights_;
};

void BM_GaussianBlur(benchmark::State& state) {
    UIImagePtr image = photo();
    BareBlur floor;
    timeAgainstPeer(state, [&] { benchmark::DoNotOptimize(gaussianBlur(*image, kRadius)); },
                    [&] {
                        cairo_surface_t* out = floor.blur();
                        benchmark::DoNotOptimize(cairo_image_surface_get_data(out));
                        cairo_surface_destroy(out);
                    });
    reportRate(state);
    state.SetLabel("floor: a bare two-pass blur in floats; goal: at most 1.5x (times_peer)");
}
BENCHMARK(BM_GaussianBlur)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
