// The convolutions of ImageFilter.h and the presets built on them.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "support/image/ImageFilter.h"
#include "support/image/PixelBuffer.h"

namespace {

struct Tap {
    int dy, dx;
    double weight;
};

// The 1-D factor of makeKernel's values: the kernel is the outer product of these weights,
// so a Gaussian blur runs as a pass along the rows and one down the columns (2 n
// multiplications a pixel instead of n squared). Neighbours outside the image count as
// nothing in both forms, so the two agree but for rounding. Only the weights within reach
// (offsets up to reach) are kept; the rest would only ever meet pixels outside the image.
std::vector<double> gaussianWeights(int n, int reach) {
    if (n < 2) return {1};
    const int sigma = n / 2, first = n / -2;
    auto weight = [sigma](double offset) { return std::exp(-(offset * offset) / (2.0 * sigma * sigma)); };
    double sum = 0;
    for (int k = 0; k < n; ++k) sum += weight(first + k);
    const int kept = std::min(sigma, reach);
    std::vector<double> weights;
    for (int offset = -kept; offset <= kept; ++offset) weights.push_back(weight(offset) / sum);
    return weights;
}

UIImagePtr separableBlur(const UIImage& image, const std::vector<double>& weights) {
    PixelBuffer buffer(image);
    const int width = buffer.width(), height = buffer.height();
    const int n = int(weights.size()), half = n / 2;
    const std::size_t rowValues = std::size_t(width) * 3;

    // Along the rows, from a row padded with half a kernel of zeros on either side.
    std::vector<double> across(rowValues * height);
    std::vector<double> padded((std::size_t(width) + 2 * half) * 3, 0.0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = buffer.pixel(0, y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) padded[(std::size_t(x) + half) * 3 + c] = row[x * 4 + c];
        }
        double* out = &across[rowValues * y];
        std::fill(out, out + rowValues, 0.0);
        for (int k = 0; k < n; ++k) {
            const double w = weights[std::size_t(k)];
            const double* in = &padded[std::size_t(k) * 3];
            for (std::size_t i = 0; i < rowValues; ++i) out[i] += w * in[i];
        }
    }

    // Down the columns, rows outside the image left out.
    std::vector<double> sum(rowValues);
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int k = 0; k < n; ++k) {
            int source = y - half + k;
            if (source < 0 || source >= height) continue;
            const double w = weights[std::size_t(k)];
            const double* in = &across[rowValues * source];
            for (std::size_t i = 0; i < rowValues; ++i) sum[i] += w * in[i];
        }
        std::uint8_t* row = buffer.pixel(0, y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) row[x * 4 + c] = clampedByte(std::trunc(sum[std::size_t(x) * 3 + c]));
            row[x * 4 + 3] = 255;
        }
    }
    return buffer.image(1);
}

UIImagePtr imageOf(const Bitmap& bitmap) { return std::make_shared<UIImage>(bitmap, 1); }

}  // namespace

UIImagePtr applyConvolve(const UIImage& image, const Kernel& kernel) {
    const PixelBuffer source(image);
    PixelBuffer destination = source;
    const int rows = int(kernel.size()), columns = kernel.empty() ? 0 : int(kernel.front().size());
    std::vector<Tap> taps;
    for (int i = 0; i < rows; ++i) {
        // A short row counts as zeros where it ends.
        for (int j = 0; j < columns && j < int(kernel[std::size_t(i)].size()); ++j) {
            double k = kernel[std::size_t(i)][std::size_t(j)];
            if (k != 0) taps.push_back({i - rows / 2, j - columns / 2, k});
        }
    }
    const int width = source.width(), height = source.height();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0;
            for (const Tap& tap : taps) {
                int ny = y + tap.dy, nx = x + tap.dx;
                if (ny < 0 || ny >= height || nx < 0 || nx >= width) continue;
                const std::uint8_t* p = source.pixel(nx, ny);
                r += tap.weight * p[0];
                g += tap.weight * p[1];
                b += tap.weight * p[2];
            }
            std::uint8_t* out = destination.pixel(x, y);
            out[0] = clampedByte(std::trunc(r));
            out[1] = clampedByte(std::trunc(g));
            out[2] = clampedByte(std::trunc(b));
            out[3] = 255;
        }
    }
    return destination.image(1);
}

UIImagePtr sharpen(const UIImage& image) {
    return applyConvolve(image, {{0, 0, -0.2, 0, 0}, {0, -0.2, 1.8, -0.2, 0}, {0, 0, -0.2, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
}

UIImagePtr edgeDetect(const UIImage& image) {
    return applyConvolve(image, {{0, 0, 1, 0, 0}, {0, 1, -4, 1, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
}

Kernel makeKernel(int n) {
    // Sigma n / 2 is 0 below 2: the exponent would divide by zero. No blur is the identity.
    if (n < 2) return {{1}};
    const int sigma = n / 2, first = n / -2;
    Kernel kernel(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double di = first + i, dj = first + j;
            double v = std::exp(-(di * di + dj * dj) / (2.0 * sigma * sigma)) / (2 * std::numbers::pi * sigma * sigma);
            kernel[std::size_t(i)][std::size_t(j)] = v;
            sum += v;
        }
    }
    for (auto& row : kernel) {
        for (double& v : row) v /= sum;
    }
    return kernel;
}

UIImagePtr gaussianBlur(const UIImage& image, int radius) {
    // Past this radius the weights over any image are flat to within rounding; the bound keeps
    // the time spent summing them in reason.
    radius = std::clamp(radius, 0, 1 << 20);
    int reach = std::max(image.bitmap().width(), image.bitmap().height());
    return separableBlur(image, gaussianWeights(2 * radius + 1, reach));
}

UIImagePtr vignette(const UIImage& image) {
    const int width = image.bitmap().width(), height = image.bitmap().height();
    Bitmap frame(width, height);
    {
        CGContext context(frame);
        context.setFillColor({0, 0, 0, 1});
        context.fillRect(CGRectMake(0, 0, width, height));
        int g = int(width * 0.1);
        context.setFillColor({1, 1, 1, 1});
        context.fillEllipseInRect(CGRectMake(g, g, width - 2 * g, height - 2 * g));
    }
    UIImagePtr blurredFrame = gaussianBlur(*imageOf(frame), 10);
    return merge(*gaussianBlur(image, 2), *mask(image, *blurredFrame));
}

UIImagePtr darkVignette(const UIImage& image) {
    const int width = image.bitmap().width(), height = image.bitmap().height();
    Bitmap frame(width, height);
    {
        CGContext context(frame);
        context.setFillColor({1, 1, 1, 1});
        context.fillRect(CGRectMake(0, 0, width, height));
        int g = int(width * 0.05);
        context.setFillColor({0, 0, 0, 1});
        context.fillRect(CGRectMake(g, g, width - 2 * g, height - 2 * g));
    }
    UIImagePtr blurredFrame = gaussianBlur(*imageOf(frame), 10);
    Bitmap black(width, height);
    {
        CGContext context(black);
        context.setFillColor({0, 0, 0, 1});
        context.fillRect(CGRectMake(0, 0, width, height));
    }
    UIImagePtr shade = opacity(*mask(*imageOf(black), *blurredFrame), 1.0);
    return overlay(image, *shade);
}

UIImagePtr lomo(const UIImage& image) {
    UIImagePtr out = contrast(*saturate(image, 1.2), 1.15);
    out = applyCurve(*out, {{0, 0}, {137, 118}, {255, 255}, {255, 255}}, kCurveRed);
    out = applyCurve(*out, {{0, 0}, {64, 54}, {175, 194}, {255, 255}}, kCurveGreen);
    out = applyCurve(*out, {{0, 0}, {59, 64}, {203, 189}, {255, 255}}, kCurveBlue);
    return darkVignette(*out);
}

UIImagePtr polaroidish(const UIImage& image) {
    UIImagePtr out = applyCurve(image, {{0, 0}, {93, 81}, {247, 241}, {255, 255}}, kCurveRed);
    out = applyCurve(*out, {{0, 0}, {57, 59}, {223, 205}, {255, 241}}, kCurveBlue);
    out = applyCurve(*out, {{0, 0}, {93, 76}, {232, 226}, {255, 255}}, kCurveRed);
    return applyCurve(*out, {{0, 0}, {57, 59}, {220, 202}, {255, 255}}, kCurveBlue);
}
