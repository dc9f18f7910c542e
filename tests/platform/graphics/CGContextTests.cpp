/*
 * Draws small shapes, pictures and gradients into a Bitmap through a CGContext and reads single
 * pixels back. Each test makes its own bitmap, which starts transparent, so a pixel with alpha 0
 * proves that nothing was drawn there. The order of calls matters: colour, blend mode, alpha,
 * clips and layers affect the drawing that follows them, and the pixels are read once any layer or
 * mask has been ended.
 */
#include <gtest/gtest.h>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGradient.h"

namespace {

TEST(CGContext, FillsStrokesAndRestoresState) {
    Bitmap bitmap(20, 20);
    CGContext context(bitmap);
    context.saveGState();
    context.setFillColor({1, 0, 0, 1});
    // Moves the red square to 10..15 on both axes; (7, 7), checked last, lies between it and the
    // black one.
    context.translate(10, 10);
    context.fillRect(CGRectMake(0, 0, 5, 5));
    context.restoreGState();
    context.fillRect(CGRectMake(0, 0, 5, 5));  // default fill: black, no translation
    context.restoreGState();                   // unbalanced: ignored
    EXPECT_EQ(bitmap.pixel(12, 12), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(bitmap.pixel(2, 2), (RGBA8{0, 0, 0, 255}));
    EXPECT_EQ(bitmap.pixel(7, 7).a, 0);
}

TEST(CGContext, BlendModesAndAlphaCombineColours) {
    // Multiply, for one, gives 200 * 128 / 255 = 100 for red, and Normal at half alpha gives (200
    // + 128) / 2 = 164.
    struct Case {
        CGBlendMode mode;
        double alpha;
        RGBA8 expected;
    };
    // Destination: opaque (200, 100, 50); source: opaque (128, 255, 0).
    const Case cases[] = {
        {CGBlendMode::Normal, 1, {128, 255, 0, 255}},
        {CGBlendMode::Multiply, 1, {100, 100, 0, 255}},
        {CGBlendMode::Darken, 1, {128, 100, 0, 255}},
        {CGBlendMode::Lighten, 1, {200, 255, 50, 255}},
        {CGBlendMode::Clear, 1, {0, 0, 0, 0}},
        {CGBlendMode::Normal, 0.5, {164, 178, 25, 255}},
        {CGBlendMode::DestinationOut, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Bitmap bitmap(4, 4);
        CGContext context(bitmap);
        context.setFillColor({200 / 255.0, 100 / 255.0, 50 / 255.0, 1});
        context.fillRect(CGRectMake(0, 0, 4, 4));
        // Set only after the destination is painted, or they would alter the background too.
        context.setBlendMode(c.mode);
        context.setAlpha(c.alpha);
        context.setFillColor({128 / 255.0, 1, 0, 1});
        context.fillRect(CGRectMake(0, 0, 4, 4));
        RGBA8 p = bitmap.pixel(1, 1);
        // Colours may be off by a rounding step or two; alpha has to be exact.
        EXPECT_NEAR(p.r, c.expected.r, 2) << int(c.mode);
        EXPECT_NEAR(p.g, c.expected.g, 2) << int(c.mode);
        EXPECT_NEAR(p.b, c.expected.b, 2) << int(c.mode);
        EXPECT_EQ(p.a, c.expected.a) << int(c.mode);
    }
}

TEST(CGContext, ClipToMaskKeepsOnlyTheOpaquePartOfTheMask) {
    // Mask: left half opaque, right half transparent.
    std::vector<std::uint8_t> rgba(10 * 1 * 4, 0);
    // Only the alpha byte is set: the mask's colour stays black and must not matter.
    for (int x = 0; x < 5; ++x) rgba[x * 4 + 3] = 255;
    Bitmap mask = Bitmap::fromRGBA(10, 1, rgba.data());

    Bitmap bitmap(10, 10);
    CGContext context(bitmap);
    // The mask is one pixel high and is stretched over the rectangle, so row 5 is clipped as row 0
    // is.
    context.clipToMask(CGRectMake(0, 0, 10, 10), mask);
    context.setFillColor({0, 0, 1, 1});
    context.fillRect(CGRectMake(0, 0, 10, 10));
    context.endClipToMask();
    EXPECT_EQ(bitmap.pixel(1, 5), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(bitmap.pixel(8, 5).a, 0);
}

TEST(CGContext, DrawsBitmapsScaledPartlyAndTiled) {
    // 4x2: two red columns, then two blue ones.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) rgba.insert(rgba.end(), {std::uint8_t(x < 2 ? 255 : 0), 0, std::uint8_t(x < 2 ? 0 : 255), 255});
    Bitmap source = Bitmap::fromRGBA(4, 2, rgba.data());
    Bitmap bitmap(8, 8);
    CGContext context(bitmap);
    // Twice the size: red fills x 0..3 and blue 4..7, on rows 0..3.
    context.drawBitmap(source, CGRectMake(0, 0, 8, 4));
    // Source rectangle first, then destination: just the two blue columns, so all of x 0..3 on
    // rows 4 and 5 is blue.
    context.drawBitmap(source, CGRectMake(2, 0, 2, 2), CGRectMake(0, 4, 4, 2));
    // The source is 4 wide, so it appears twice across 8 pixels; (4, 7) is the first red column of
    // the second copy.
    context.drawTiledBitmap(source, CGRectMake(0, 6, 8, 2));
    EXPECT_EQ(bitmap.pixel(1, 1), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(bitmap.pixel(6, 1), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(bitmap.pixel(0, 5), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(bitmap.pixel(3, 5), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(bitmap.pixel(4, 7), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(bitmap.pixel(7, 7), (RGBA8{0, 0, 255, 255}));
}

TEST(CGContext, TransparencyLayerAppliesOneAlphaToOverlappingShapes) {
    Bitmap bitmap(10, 10);
    CGContext context(bitmap);
    // With the alpha applied to each shape instead, the overlap would reach 0.5 + 0.5 * 0.5 =
    // 0.75, an alpha of about 191 rather than 128.
    context.beginTransparencyLayer(0.5);
    context.setFillColor({1, 0, 0, 1});
    context.fillRect(CGRectMake(0, 0, 6, 6));
    context.fillRect(CGRectMake(3, 3, 6, 6));
    context.endTransparencyLayer();
    // The overlap is no darker than the rest: one layer at half alpha.
    EXPECT_EQ(bitmap.pixel(4, 4).a, bitmap.pixel(1, 1).a);
    EXPECT_NEAR(bitmap.pixel(1, 1).a, 128, 1);
}

}  // namespace

namespace {

TEST(CGContext, ALinearGradientRunsBetweenItsEndsAndStopsThere) {
    Bitmap bitmap(100, 4);
    CGContext context(bitmap);
    auto gradient = CGGradient::createWithColors({{1, 0, 0, 1}, {0, 0, 0, 1}});
    context.saveGState();
    context.clipToRect(CGRectMake(0, 0, 100, 4));
    context.drawLinearGradient(*gradient, {20, 0}, {80, 0});
    context.restoreGState();
    // Colour is taken at the pixel's centre: (20.5 - 20) / 60 of the way along, which leaves 255 *
    // 0.9917 = 253 of red.
    EXPECT_EQ(bitmap.pixel(20, 1).r, 253);
    EXPECT_NEAR(bitmap.pixel(50, 1).r, 128, 3);
    EXPECT_LE(bitmap.pixel(79, 1).r, 5);
    EXPECT_EQ(bitmap.pixel(10, 1).a, 0) << "nothing before the start";
    EXPECT_EQ(bitmap.pixel(90, 1).a, 0) << "nothing after the end";

    // Three colours are spaced evenly; locations move them.
    auto three = CGGradient::createWithColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
    // Without locations, the middle one of three stops falls halfway.
    EXPECT_EQ(three->stops()[1].location, 0.5);
    auto placed = CGGradient::createWithColors({{1, 0, 0, 1}, {0, 0, 1, 1}}, {0.25, 0.75});
    EXPECT_EQ(placed->stops()[0].location, 0.25);
}

}  // namespace
