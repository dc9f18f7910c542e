/*
 * Checks the image filters byte by byte on small images built in memory, and on picture files
 * where the stored colour space matters. Most tests turn a list of R, G, B, A pixels into an
 * image, run a filter on it and read pixels back as ints to compare with worked-out values. Where
 * an exact value is random or hard to state, the result is held against the source image, an
 * equivalent computation or a tolerance. The tests share no images, but those that apply curves or
 * presets capture stderr, and one capture has to be closed before the next opens.
 */
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "support/image/ImageFilter.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Pixel = std::array<int, 4>;

// A row of pixels as an image of the given scale.
UIImagePtr imageOf(const std::vector<Pixel>& pixels, int width, double scale = 1) {
    std::vector<std::uint8_t> bytes;
    for (const Pixel& p : pixels) {
        // The cast keeps the low eight bits, so a value outside 0...255 would wrap around, not
        // clamp.
        for (int c : p) bytes.push_back(std::uint8_t(c));
    }
    // The height follows from the pixel count, so the list has to fill whole rows and the width
    // must not be 0. Four pixels at width 2 make a 2 x 2 image; a fifth would be lost in the
    // division.
    return std::make_shared<UIImage>(Bitmap::fromRGBA(width, int(pixels.size()) / width, bytes.data()), scale);
}

UIImagePtr onePixel(Pixel p) { return imageOf({p}, 1); }

// Widened from bytes to int, so that a failure prints numbers and a difference of two channels can
// go below zero.
Pixel pixelAt(const UIImagePtr& image, int x = 0, int y = 0) {
    RGBA8 p = image->bitmap().pixel(x, y);
    return {p.r, p.g, p.b, p.a};
}

// Every value 0...255 once in each channel, opaque.
UIImagePtr allValues() {
    std::vector<Pixel> pixels;
    // At width 16, value v lands at column v % 16, row v / 16: 200 is at (8, 12).
    for (int v = 0; v < 256; ++v) pixels.push_back({v, v, v, 255});
    return imageOf(pixels, 16);
}

UIImagePtr randomImage(int width, int height, unsigned seed) {
    // The standard fixes what mt19937 gives for a seed, so each run sees the same picture.
    std::mt19937 generator(seed);
    std::vector<Pixel> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.push_back({int(generator() % 256), int(generator() % 256), int(generator() % 256), 255});
    }
    return imageOf(pixels, width);
}

TEST(ImageFilters, PointFiltersOnSinglePixels) {
    // One row per filter call. std::function gives the lambdas, which all have different types,
    // one type that fits in an array.
    struct Case {
        const char* name;
        std::function<UIImagePtr(const UIImage&)> filter;
        Pixel in, out;
    };
    // Posterize 4 fits steps of 255 / 4 = 63: 200 becomes 3 * 63 = 189 and 62 becomes 0. At 300
    // the step is 0, and so is the result. Saturate 2 fits a plain mean of 30, 60 and 200 cut to
    // 96, then 96 + 2 * (60 - 96) = 24; greyscale weights its channels, giving 18 where the plain
    // mean is 20. Gamma 2 squares the byte itself: 10 gives 100, and 16 gives 256, clamped to 255.
    const Case cases[] = {
        {"greyscale", [](const UIImage& i) { return greyscale(i); }, {10, 20, 30, 255}, {18, 18, 18, 255}},
        {"greyscale of white", [](const UIImage& i) { return greyscale(i); }, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {"sepia of white", [](const UIImage& i) { return sepia(i); }, {255, 255, 255, 255}, {255, 255, 238, 255}},
        {"posterize 4", [](const UIImage& i) { return posterize(i, 4); }, {200, 255, 62, 255}, {189, 252, 0, 255}},
        {"posterize -4", [](const UIImage& i) { return posterize(i, -4); }, {200, 255, 63, 255}, {189, 252, 63, 255}},
        {"posterize 0", [](const UIImage& i) { return posterize(i, 0); }, {255, 254, 0, 255}, {255, 0, 0, 255}},
        {"posterize 1", [](const UIImage& i) { return posterize(i, 1); }, {255, 254, 0, 255}, {255, 0, 0, 255}},
        {"posterize 300", [](const UIImage& i) { return posterize(i, 300); }, {255, 254, 9, 255}, {0, 0, 0, 255}},
        {"gamma 2", [](const UIImage& i) { return gamma(i, 2); }, {10, 16, 0, 255}, {100, 255, 0, 255}},
        {"bias 0.5", [](const UIImage& i) { return bias(i, 0.5); }, {128, 0, 255, 255}, {61, 0, 255, 255}},
        {"invert", [](const UIImage& i) { return invert(i); }, {0, 128, 255, 255}, {255, 127, 0, 255}},
        {"invert keeps alpha", [](const UIImage& i) { return invert(i); }, {0, 255, 0, 77}, {255, 0, 255, 77}},
        {"levels", [](const UIImage& i) { return levels(i, 0, 128, 255); }, {64, 200, 255, 255}, {64, 200, 255, 255}},
        {"levels below black", [](const UIImage& i) { return levels(i, 50, 128, 255); }, {30, 49, 50, 255}, {0, 0, 0, 255}},
        {"adjust", [](const UIImage& i) { return adjust(i, 0.5, 0, -1); }, {100, 100, 100, 255}, {150, 100, 0, 255}},
        {"adjust clamps", [](const UIImage& i) { return adjust(i, 9, -3, 0); }, {100, 100, 100, 255}, {255, 0, 100, 255}},
        {"opacity", [](const UIImage& i) { return opacity(i, 0.5); }, {0, 255, 0, 200}, {0, 255, 0, 100}},
        {"saturate 0", [](const UIImage& i) { return saturate(i, 0); }, {30, 60, 90, 255}, {60, 60, 60, 255}},
        {"saturate 2", [](const UIImage& i) { return saturate(i, 2); }, {30, 60, 200, 255}, {0, 24, 255, 255}},
        {"brightness", [](const UIImage& i) { return brightness(i, 2); }, {30, 200, 0, 255}, {60, 255, 0, 255}},
        {"contrast 2", [](const UIImage& i) { return contrast(i, 2); }, {64, 192, 128, 255}, {0, 255, 128, 255}},
        {"noise 0", [](const UIImage& i) { return noise(i, 0); }, {0, 77, 255, 255}, {0, 77, 255, 255}},
    };
    // The temporary input image lives until the whole expression ends, so the filter can take it
    // by reference.
    for (const Case& c : cases) EXPECT_EQ(pixelAt(c.filter(*onePixel(c.in))), c.out) << c.name;
}

TEST(ImageFilters, IdentitiesThatAreAndAreNot) {
    UIImagePtr source = allValues();
    // Counts pixels, not channels: one that differs in several channels adds one.
    auto changed = [&](const UIImagePtr& filtered) {
        int count = 0;
        for (int v = 0; v < 256; ++v) {
            if (pixelAt(filtered, v % 16, v / 16) != pixelAt(source, v % 16, v / 16)) ++count;
        }
        return count;
    };
    EXPECT_EQ(changed(brightness(*source, 1.0)), 0);
    // Rounding and truncation make a contrast of 1 drop some values by one.
    EXPECT_EQ(changed(contrast(*source, 1.0)), 20);
    // Pixel (1, 0) holds the value 1, which is among the 20 that drop.
    EXPECT_EQ(pixelAt(contrast(*source, 1.0), 1, 0)[0], 0);
    EXPECT_EQ(changed(noise(*source, 0)), 0);
    EXPECT_EQ(changed(applyConvolve(*source, {{1}})), 0);
    // Radius 0 corresponds to a kernel of size 2 * 0 + 1 = 1, a single weight of 1.
    EXPECT_EQ(changed(gaussianBlur(*source, 0)), 0);
}

TEST(ImageFilters, FiltersKeepTheReceiversScaleExceptBlendsAndConvolutions) {
    UIImagePtr retina = imageOf({{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {1, 1, 1, 255}}, 2, 2);
    EXPECT_EQ(greyscale(*retina)->scale(), 2);
    // The width is in pixels, so a scale of 2 does not halve it.
    EXPECT_EQ(invert(*retina)->bitmap().width(), 2);
    // The scale falls back to 1 even where both inputs have 2, so the same pixels then measure
    // twice as many points.
    EXPECT_EQ(sharpen(*retina)->scale(), 1);
    EXPECT_EQ(mask(*retina, *retina)->scale(), 1);
    EXPECT_EQ(colorSpaceString(*retina), "kCGColorSpaceModelRGB");
}

TEST(ImageFilters, AnImageAnswersTheColourSpaceItWasStoredIn) {
    const struct {
        const char* file;
        int model;
        const char* name;
    } cases[] = {
        {"grey.png", kCGColorSpaceModelMonochrome, "kCGColorSpaceModelMonochrome"},
        {"grey.jpg", kCGColorSpaceModelMonochrome, "kCGColorSpaceModelMonochrome"},
        {"colour.png", kCGColorSpaceModelRGB, "kCGColorSpaceModelRGB"},
        {"colour.jpg", kCGColorSpaceModelRGB, "kCGColorSpaceModelRGB"},
        {"cmyk.jpg", kCGColorSpaceModelCMYK, "kCGColorSpaceModelCMYK"},
        {"palette.png", kCGColorSpaceModelIndexed, "kCGColorSpaceModelIndexed"},
        {"palette.gif", kCGColorSpaceModelIndexed, "kCGColorSpaceModelIndexed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        UIImagePtr image = UIImage::imageWithContentsOfFile(sourceDirectory() / "tests/fixtures/pictures" / c.file);
        // Leaves the test before a null image is dereferenced, which also skips the remaining
        // rows.
        ASSERT_TRUE(image);
        EXPECT_EQ(colorSpace(*image).model(), c.model);
        EXPECT_EQ(colorSpaceModel(*image), c.model);
        EXPECT_EQ(colorSpaceString(*image), c.name);
    }
    // The grey picture's pixels are grey; a filtered copy holds R, G, B, A pixels.
    UIImagePtr grey = UIImage::imageWithContentsOfFile(sourceDirectory() / "tests/fixtures/pictures/grey.png");
    EXPECT_EQ(pixelAt(grey, 1), (Pixel{200, 200, 200, 255}));
    EXPECT_EQ(colorSpaceModel(*sepia(*grey)), kCGColorSpaceModelRGB);
}

TEST(ImageFilters, OutOfRangeArgumentsNeverMakeABadByte) {
    // Each of these computes not-a-number or an infinity somewhere; the bytes stay defined
    // (the sanitizer build checks every conversion).
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    UIImagePtr source = allValues();
    // Noise has no fixed outcome to compare with, so the width stands in for a usable image.
    for (double amount : {1.0, 5.0, -1.0, nan}) {
        UIImagePtr noisy = noise(*source, amount);
        EXPECT_EQ(noisy->bitmap().width(), 16) << amount;
    }
    EXPECT_NE(pixelAt(noise(*source, 1.0), 8, 8), pixelAt(source, 8, 8));
    // The results are dropped on purpose: the point is that each call completes with defined
    // conversions. 1e308 is finite, but multiplying it by 255 overflows to infinity.
    for (double v : {nan, inf, -inf, 0.0, 1e308}) {
        bias(*source, v);
        gamma(*source, v);
        contrast(*source, v);
        saturate(*source, v);
        brightness(*source, v);
        opacity(*source, v);
        adjust(*source, v, v, v);
        // With v infinite, a black channel makes 0 * infinity inside the sum, which is
        // not-a-number.
        applyConvolve(*source, {{v, 1}, {0, v}});
    }
    // As powers of -1, 0 gives infinity, clamped to 255; 1 stays 1; 2 gives 0.5, cut to 0.
    EXPECT_EQ(pixelAt(gamma(*onePixel({0, 1, 2, 255}), -1)), (Pixel{255, 1, 0, 255}));
    EXPECT_EQ(pixelAt(bias(*onePixel({0, 100, 255, 255}), 0)), (Pixel{0, 0, 0, 255}));
    // The distance between these two ends does not fit in a signed 64-bit integer.
    levels(*source, std::numeric_limits<std::int64_t>::min(), 0, std::numeric_limits<std::int64_t>::max());
    // Black, middle and white points coincide, leaving a range of width 0; even the value on the
    // point itself goes to 255.
    EXPECT_EQ(pixelAt(levels(*onePixel({10, 20, 30, 255}), 10, 10, 10)), (Pixel{255, 255, 255, 255}));
    posterize(*source, std::numeric_limits<int>::min());
}

TEST(ImageFilters, Blends) {
    UIImagePtr base = imageOf({{100, 200, 50, 255}, {10, 20, 30, 128}}, 2);
    UIImagePtr redZero = imageOf({{0, 255, 255, 255}, {0, 9, 9, 9}}, 2);
    // The new alpha follows the mask's red channel: neither full green and blue in the first pixel
    // nor the alpha of 9 in the second lifts it above 0.
    UIImagePtr masked = mask(*base, *redZero);
    EXPECT_EQ(pixelAt(masked, 0)[3], 0);
    EXPECT_EQ(pixelAt(masked, 1)[3], 0);
    EXPECT_EQ(pixelAt(mask(*base, *imageOf({{77, 0, 0, 255}}, 1)))[3], 77);

    UIImagePtr opaqueBlue = imageOf({{0, 0, 255, 255}, {0, 0, 255, 0}}, 2);
    UIImagePtr merged = merge(*base, *opaqueBlue);
    EXPECT_EQ(pixelAt(merged, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(merged, 1), pixelAt(base, 1));  // a transparent pixel leaves it be

    // Overlay of black: dark channels go to 0, light ones to 2 r - 255.
    UIImagePtr blacks = imageOf({{0, 0, 0, 255}, {0, 0, 0, 0}}, 2);
    UIImagePtr overlaid = overlay(*base, *blacks);
    // Only 200 is light here: 2 * 200 - 255 = 145, while 100 and 50 go to 0.
    EXPECT_EQ(pixelAt(overlaid, 0), (Pixel{0, 145, 0, 255}));
    EXPECT_EQ(pixelAt(overlaid, 1), pixelAt(base, 1));
}

TEST(ImageFilters, BlendWithASmallerImageLeavesTheRestAlone) {
    UIImagePtr big = randomImage(8, 6, 3);
    // One pixel wide and two high, so it covers just (0, 0) and (0, 1) of the larger image.
    UIImagePtr small = imageOf({{0, 0, 0, 255}, {0, 0, 0, 255}}, 1);
    UIImagePtr merged = merge(*big, *small);
    EXPECT_EQ(pixelAt(merged, 0, 0), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(merged, 0, 1), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(merged, 1, 0), pixelAt(big, 1, 0));
    EXPECT_EQ(pixelAt(merged, 7, 5), pixelAt(big, 7, 5));
    // With the larger image as the mask, pixels still pair up by position from the same corner.
    EXPECT_EQ(pixelAt(mask(*small, *big), 0, 1)[3], pixelAt(big, 0, 1)[0]);
}

TEST(ImageFilters, GaussianKernel) {
    Kernel three = makeKernel(3);
    ASSERT_EQ(three.size(), 3u);
    double sum = 0;
    for (const auto& row : three) {
        ASSERT_EQ(row.size(), 3u);
        for (double v : row) sum += v;
    }
    // Weights that add up to 1 keep a flat area at its brightness.
    EXPECT_NEAR(sum, 1, 1e-12);
    // The side weight is 0.1238 / 0.2042 = 0.606 of the middle one, about e^-0.5, which is what a
    // sigma of 1 gives at distance 1.
    EXPECT_NEAR(three[0][0], 0.0751, 5e-5);
    EXPECT_NEAR(three[0][1], 0.1238, 5e-5);
    EXPECT_NEAR(three[1][1], 0.2042, 5e-5);
    EXPECT_EQ(three[2][2], three[0][0]);
    // Sigma 0: the identity, not a division by zero.
    EXPECT_EQ(makeKernel(1), (Kernel{{1}}));
    EXPECT_EQ(makeKernel(0), (Kernel{{1}}));
    EXPECT_EQ(makeKernel(-7), (Kernel{{1}}));
    EXPECT_EQ(makeKernel(21).size(), 21u);
}

TEST(ImageFilters, GaussianBlurIsTheConvolutionWithTheGaussianKernel) {
    UIImagePtr source = randomImage(37, 23, 11);
    // Radius 10 means a 21 x 21 kernel, which fits wholly inside only 23 - 20 = 3 of the rows, so
    // the treatment of the borders is compared too.
    for (int radius : {1, 3, 10}) {
        UIImagePtr fast = gaussianBlur(*source, radius), full = applyConvolve(*source, makeKernel(2 * radius + 1));
        int worst = 0;
        for (int y = 0; y < 23; ++y) {
            for (int x = 0; x < 37; ++x) {
                Pixel a = pixelAt(fast, x, y), b = pixelAt(full, x, y);
                for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
            }
        }
        // Only the order of the additions differs: a truncation may fall the other way.
        EXPECT_LE(worst, 1) << radius;
    }
    // Blurring a sharp edge spreads it.
    UIImagePtr edge = imageOf({{0, 0, 0, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}, 4);
    // Columns 1 and 2 are the last black and the first white pixel.
    Pixel left = pixelAt(gaussianBlur(*edge, 1), 1), right = pixelAt(gaussianBlur(*edge, 1), 2);
    EXPECT_GT(left[0], 0);
    EXPECT_LT(right[0], 255);
}

TEST(ImageFilters, SharpenAndEdgeKernelsShiftTheImageDownOneRow) {
    std::vector<Pixel> pixels(7 * 7, Pixel{0, 0, 0, 255});
    pixels[3 * 7 + 3] = {100, 100, 100, 255};
    UIImagePtr dot = imageOf(pixels, 7);
    UIImagePtr sharp = sharpen(*dot);
    // A single lit pixel shows the weights directly: 180 is a weight of 1.8 on 100, and it appears
    // one row below the dot.
    EXPECT_EQ(pixelAt(sharp, 3, 4), (Pixel{180, 180, 180, 255}));
    EXPECT_EQ(pixelAt(sharp, 3, 3), (Pixel{0, 0, 0, 255}));
    UIImagePtr edges = edgeDetect(*dot);
    EXPECT_EQ(pixelAt(edges, 3, 3), (Pixel{100, 100, 100, 255}));
    EXPECT_EQ(pixelAt(edges, 3, 4), (Pixel{0, 0, 0, 255}));
    // A ragged or empty kernel is read as far as it goes.
    EXPECT_EQ(pixelAt(applyConvolve(*dot, {}), 3, 3), (Pixel{0, 0, 0, 255}));
    // The short second row still supplies its 2 at the middle column: 2 * 100 = 200. Alpha stays
    // 255 even with the empty kernel above, where nothing is summed, so it takes no part in the
    // convolution.
    EXPECT_EQ(pixelAt(applyConvolve(*dot, {{0, 0, 0}, {0, 2}}), 3, 3), (Pixel{200, 200, 200, 255}));
}

TEST(ImageFilters, ToneCurvesAnswerTheirEndsOutsideTheirSegments) {
    UIImagePtr source = allValues();
    testing::internal::CaptureStderr();
    UIImagePtr straight = applyCurve(*source, {{0, 0}, {255, 255}}, kCurveRed | kCurveBlue);
    std::string log = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 is a prefix test. The points are logged from last to
    // first, and what follows them is left open.
    EXPECT_EQ(log.rfind("Adding point {255, 255}\nAdding point {0, 0}\n", 0), 0u) << log;
    for (int v : {0, 1, 128, 254, 255}) {
        Pixel p = pixelAt(straight, v % 16, v / 16);
        EXPECT_NEAR(p[0], v, 1) << v;
        EXPECT_EQ(p[1], v) << v;  // green is not in the mask
        EXPECT_NEAR(p[2], v, 1) << v;
    }
    EXPECT_EQ(pixelAt(straight, 15, 15)[0], 255);

    // Before the first point the curve holds the first point's value.
    testing::internal::CaptureStderr();
    UIImagePtr lifted = applyCurve(*source, {{10, 50}, {255, 200}}, kCurveGreen);
    testing::internal::GetCapturedStderr();
    // Pixel (5, 0) holds 5, which lies before the first point at 10 and so gets its 50.
    EXPECT_EQ(pixelAt(lifted, 5, 0)[1], 50);
    EXPECT_EQ(pixelAt(lifted, 15, 15)[1], 200);

    // A single point makes no segment to draw a curve through.
    EXPECT_THROW(applyCurve(*source, {{0, 0}}, kCurveRed), NSException);
}

TEST(ImageFilters, PresetsKeepTheMiddleAndWorkTheEdges) {
    std::vector<Pixel> pixels(64 * 48, Pixel{200, 120, 60, 255});
    // Every seventh pixel breaks the flat colour, so that a blur has something to change. The
    // corner (0, 0) and the middle (32, 24), at index 24 * 64 + 32 = 7 * 224, are both such
    // pixels, so a blur would show at either place.
    for (int i = 0; i < 64 * 48; i += 7) pixels[std::size_t(i)] = {20, 220, 140, 255};
    UIImagePtr photo = imageOf(pixels, 64);
    testing::internal::CaptureStderr();
    UIImagePtr dark = darkVignette(*photo), soft = vignette(*photo), lomoPhoto = lomo(*photo), polaroid = polaroidish(*photo);
    testing::internal::GetCapturedStderr();
    for (const UIImagePtr& image : {dark, soft, lomoPhoto, polaroid}) {
        EXPECT_EQ(image->bitmap().width(), 64);
        EXPECT_EQ(image->bitmap().height(), 48);
    }
    // The dark vignette leaves the middle and darkens the corners.
    EXPECT_EQ(pixelAt(dark, 32, 24), pixelAt(photo, 32, 24));
    // The corner's red starts at 20, not 0, which leaves room to darken.
    EXPECT_LT(pixelAt(dark, 0, 0)[0], pixelAt(photo, 0, 0)[0]);
    // The vignette keeps the middle sharp and blurs the corners towards their neighbours.
    EXPECT_EQ(pixelAt(soft, 32, 24), pixelAt(photo, 32, 24));
    EXPECT_NE(pixelAt(soft, 0, 0), pixelAt(photo, 0, 0));
}

}  // namespace
