/*
 * Applies per-pixel arithmetic to a copy of an image and wraps the changed bytes as a new image.
 * Single-image filters go through eachPixel, directly or by way of eachColourChannel, which keeps
 * alpha out of reach; two-image filters go through applyBlendFilter. The tone curve takes a longer
 * path: its points become a spline, the spline a list of points, and that list a table of 256
 * bytes which the pixels then index. Only the noise filter keeps state between calls, a random
 * generator for each thread.
 */
#include "support/image/ImageFilter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSAssert.h"
#include "support/colour/UIColor+Extras.h"
#include "support/image/CatmullRomSpline.h"
#include "support/image/PixelBuffer.h"

namespace {

// The point filters run their pixel function inline; applyFilter wraps a caller's function.
template <class PerPixel>
UIImagePtr eachPixel(const UIImage& image, PerPixel&& perPixel) {
    PixelBuffer buffer(image);
    std::uint8_t* p = buffer.data();
    for (std::size_t offset = 0; offset < buffer.size(); offset += 4) perPixel(p + offset);
    return buffer.image(image.scale());
}

template <class PerChannel>
UIImagePtr eachColourChannel(const UIImage& image, PerChannel&& perChannel) {
    return eachPixel(image, [&](std::uint8_t* p) {
        p[0] = perChannel(p[0]);
        p[1] = perChannel(p[1]);
        p[2] = perChannel(p[2]);
    });
}

// Where the tone curve through the points (in x order) passes at x. Before the first point
// and from the last point on there is no segment to follow: the nearest end point's y.
double valueGivenCurve(const std::vector<CGPoint>& points, double x) {
    if (points.empty()) return x;
    // Strictly greater, so p0.x <= x < p1.x and the slope never divides by zero, even where the
    // flattened curve repeats a point. Between (0, 0) and (64, 54), x = 32 gives 27.
    auto beyond = std::find_if(points.begin(), points.end(), [x](const CGPoint& p) { return p.x > x; });
    if (beyond == points.begin()) return points.front().y;
    if (beyond == points.end()) return points.back().y;
    CGPoint p1 = *beyond, p0 = *(beyond - 1);
    double slope = (p1.y - p0.y) / (p1.x - p0.x);
    return slope * x + (p1.y - slope * p1.x);
}

std::string pointText(CGPoint p) {
    // Two doubles in shortest form take at most 24 characters each, and the punctuation four more,
    // so 64 is enough.
    char buffer[64];
    auto number = [&](char* at, double v) { return std::to_chars(at, buffer + sizeof buffer, v).ptr; };
    char* end = buffer;
    *end++ = '{';
    end = number(end, p.x);
    *end++ = ',';
    *end++ = ' ';
    end = number(end, p.y);
    *end++ = '}';
    return std::string(buffer, end);
}

std::uint32_t noiseDraw() {
    // One generator per thread needs no lock; it is seeded once, at the thread's first draw.
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator();
}

}  // namespace

UIImagePtr applyFilter(const UIImage& image, const FilterFunction& filter) { return eachPixel(image, filter); }

UIImagePtr applyBlendFilter(const UIImage& image, const BlendFunction& blend, const UIImage& other) {
    PixelBuffer buffer(image);
    const PixelBuffer otherBuffer(other);
    // Only where both images have a pixel: the other may be smaller.
    int width = std::min(buffer.width(), otherBuffer.width()), height = std::min(buffer.height(), otherBuffer.height());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) blend(buffer.pixel(x, y), otherBuffer.pixel(x, y));
    }
    return buffer.image(1);
}

UIImagePtr greyscale(const UIImage& image) {
    return eachPixel(image, [](std::uint8_t* p) {
        std::uint8_t v = clampedByte((0.59 * p[1] + 0.3 * p[0]) + 0.11 * p[2]);
        p[0] = p[1] = p[2] = v;
    });
}

UIImagePtr sepia(const UIImage& image) {
    return eachPixel(image, [](std::uint8_t* p) {
        // All three inputs are read before any is overwritten, since each output mixes them all.
        // The red and green weights add up to more than 1, so bright pixels reach the 255 limit
        // there, while white's blue comes to about 239.
        double r = p[0], g = p[1], b = p[2];
        p[0] = clampedByte(0.393 * r + 0.769 * g + 0.189 * b);
        p[1] = clampedByte(0.349 * r + 0.686 * g + 0.168 * b);
        p[2] = clampedByte(0.272 * r + 0.534 * g + 0.131 * b);
    });
}

UIImagePtr posterize(const UIImage& image, int levels) {
    // Widened first, because the lowest int has no positive counterpart in 32 bits. A negative
    // count acts like its positive.
    std::int64_t count = std::llabs(std::int64_t(levels));
    if (count < 1) count = 1;
    const std::int64_t step = 255 / count;
    return eachColourChannel(image, [step](std::uint8_t c) -> std::uint8_t {
        // With 4 levels the step is 63, so 200 becomes 189 and 255 becomes 252. More than 255
        // levels make the step 0, which would divide by zero; every channel is then 0.
        return step == 0 ? 0 : std::uint8_t(step * (c / step));
    });
}

UIImagePtr saturate(const UIImage& image, double amount) {
    return eachPixel(image, [amount](std::uint8_t* p) {
        // Taken before the loop starts changing the channels. With amount 2, (100, 150, 200) has
        // mean 150 and becomes (50, 150, 250); amount 0 leaves a grey.
        int mean = (p[0] + p[1] + p[2]) / 3;
        for (int i = 0; i < 3; ++i) p[i] = clampedByte(mean + amount * (p[i] - mean));
    });
}

UIImagePtr brightness(const UIImage& image, double factor) {
    return eachColourChannel(image, [factor](std::uint8_t c) { return clampedByte(factor * c); });
}

UIImagePtr gamma(const UIImage& image, double power) {
    // The byte is not scaled to 0...1 first, so power 2 already reaches the upper limit at 16.
    return eachColourChannel(image, [power](std::uint8_t c) { return clampedByte(std::pow(double(c), power)); });
}

UIImagePtr opacity(const UIImage& image, double factor) {
    return eachPixel(image, [factor](std::uint8_t* p) { p[3] = clampedByte(factor * p[3]); });
}

UIImagePtr contrast(const UIImage& image, double factor) {
    return eachColourChannel(image, [factor](std::uint8_t c) {
        // Distances from the middle, 127.5, are scaled: factor 1.15 moves 200 to about 210.9, and
        // values below the middle get darker.
        return clampedByte(((c / 255.0 - 0.5) * factor + 0.5) * 255);
    });
}

UIImagePtr bias(const UIImage& image, double bias) {
    return eachColourChannel(image, [bias](std::uint8_t c) {
        double t = c / 255.0;
        return clampedByte(t / ((1 / bias - 1.9) * (0.9 - t) + 1) * c);
    });
}

UIImagePtr invert(const UIImage& image) {
    return eachColourChannel(image, [](std::uint8_t c) { return std::uint8_t(255 - c); });
}

UIImagePtr noise(const UIImage& image, double amount) {
    // At 1 or more the logarithm has no finite value; below 0 the root has none.
    if (!(amount > 0)) amount = 0;
    // The largest double below 1 keeps the logarithm finite, so d never exceeds about 8.6. The
    // negated test before it has also turned not-a-number into 0.
    amount = std::min(amount, std::nextafter(1.0, 0.0));
    const double d = std::sqrt(-2 * std::log(1 - amount));
    return eachColourChannel(image, [d](std::uint8_t c) -> std::uint8_t {
        // One angle serves both terms below. The cosine term grows with the root of the channel's
        // value, the sine term does not, so a channel at 0 gets only the latter. Each channel
        // draws its own angle, which makes the noise coloured.
        double angle = 2 * std::numbers::pi * double(noiseDraw() % 1000000) / 1000000;
        double v = c + 4 * std::sqrt(double(c)) * d * std::cos(angle) + 20 * d * std::sin(angle);
        if (v <= 0) return 0;
        if (v >= 255) return 255;
        return clampedByte(v + 0.5);
    });
}

UIImagePtr adjust(const UIImage& image, double r, double g, double b) {
    return eachPixel(image, [r, g, b](std::uint8_t* p) {
        p[0] = clampedByte((r + 1) * p[0]);
        p[1] = clampedByte((g + 1) * p[1]);
        p[2] = clampedByte((b + 1) * p[2]);
    });
}

UIImagePtr levels(const UIImage& image, std::int64_t black, std::int64_t mid, std::int64_t white) {
    // The spans in floating point: no integer overflow, and a span under 128 still divides.
    const double lower = (double(mid) - double(black)) / 128, upper = (double(white) - double(mid)) / 128;
    return eachColourChannel(image, [=](std::uint8_t c) -> std::uint8_t {
        std::int64_t v = c;
        // The order of the tests protects the divisions: a branch is reached only when its span is
        // positive, even if two limits coincide. For black 50, mid 100 and white 200, 75 gives 25
        // / 0.390625 = 64 and 150 gives 64 + 128 = 192.
        if (v < black) return 0;
        if (v < mid) return clampedByte(std::trunc((double(v) - double(black)) / lower));
        if (v < white) return clampedByte(std::trunc((double(v) - double(mid)) / upper) + 128);
        return 255;
    });
}

UIImagePtr applyCurve(const UIImage& image, const std::vector<CGPoint>& points, unsigned toChannel) {
    if (points.size() <= 1) raiseParameterAssertion("[points count] > 1");
    CatmullRomSpline spline(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        // A point too close to the last accepted one still redraws the tail, so the curve ends at
        // the last point given. A repeated end point, as in lomo, just rebuilds the same tail.
        spline.addPoint(points[i]);
        logLine("Adding point " + pointText(points[i]));
    }
    const std::vector<CGPoint> curve = spline.asPointArray();
    for (const CGPoint& p : curve) logLine("Adding point " + pointText(p));
    // One look-up table per filter: the curve's value of every byte.
    std::uint8_t table[256];
    for (int x = 0; x < 256; ++x) table[x] = clampedByte(std::trunc(valueGivenCurve(curve, x)));
    return eachPixel(image, [&table, toChannel](std::uint8_t* p) {
        // Separate tests, so masks can be combined to send several channels through the same
        // table.
        if (toChannel & kCurveRed) p[0] = table[p[0]];
        if (toChannel & kCurveGreen) p[1] = table[p[1]];
        if (toChannel & kCurveBlue) p[2] = table[p[2]];
    });
}

UIImagePtr overlay(const UIImage& image, const UIImage& other) {
    return applyBlendFilter(
        image,
        [](std::uint8_t* p, const std::uint8_t* o) {
            float a = o[3] / 255.0f;
            for (int i = 0; i < 3; ++i) {
                float r = p[i], with = o[i];
                // The receiver's own value picks the branch: 64 under 128 darkens the product to
                // about 64.3, while 200 under 200 gives about 231.3. At r = 128 the first branch
                // can pass 255, hence the inner limit before alpha weighs the result against r.
                float v = r <= 128 ? 2 * r * with / 255 : 255 - 2 * (255 - r) * (255 - with) / 255;
                p[i] = clampedByte(clampedByte(v) * a + (1 - a) * r);
            }
        },
        other);
}

UIImagePtr mask(const UIImage& image, const UIImage& other) {
    // The receiver's earlier alpha is lost, not multiplied. White in the mask makes a pixel opaque
    // and black makes it transparent; pixels beyond the mask keep their alpha.
    return applyBlendFilter(image, [](std::uint8_t* p, const std::uint8_t* o) { p[3] = o[0]; }, other);
}

UIImagePtr merge(const UIImage& image, const UIImage& other) {
    return applyBlendFilter(
        image,
        [](std::uint8_t* p, const std::uint8_t* o) {
            float a = o[3] / 255.0f;
            // An alpha of 51 is a = 0.2, so 200 over 100 gives 120. The receiver's alpha is left
            // alone.
            for (int i = 0; i < 3; ++i) p[i] = clampedByte(o[i] * a + (1 - a) * p[i]);
        },
        other);
}

CGColorSpace colorSpace(const UIImage& image) { return image.bitmap().colorSpace(); }

int colorSpaceModel(const UIImage& image) { return colorSpace(image).model(); }

// The inner call passes a model number and so picks the overload for numbers, not this function
// again.
std::string colorSpaceString(const UIImage& image) { return colorSpaceString(colorSpaceModel(image)); }
