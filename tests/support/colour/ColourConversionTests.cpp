/*
 * Exercises the free functions that convert, compare, adjust and combine UIColor values, checking
 * them against numbers worked out by hand. Colours are built with hsb() below or with the shared
 * rgb(), passed through one function or a chain of them, and read back channel by channel. Hue
 * comes in two scales: hue() and red() with plain numbers and output pointers work in degrees,
 * while RGBtoHSP() and the functions that take a UIColor use a fraction of a turn. Colours without
 * channels are covered through patternColour(), where the exact text of the raised exception
 * counts. The tests share no state and need no order.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "support/colour/UIColor+Conversions.h"
#include "support/colour/UIColor+Extras.h"
#include "tests/support/colour/ColourTesting.h"

namespace {

// Hue is a fraction of a turn, so 2.0 / 3 is blue (240 degrees). The defaults give a fully
// saturated, bright, opaque colour, which lets a test name just the component it varies.
UIColor hsb(double h, double s = 1, double b = 1, double a = 1) { return UIColor::colorWithHue(h, s, b, a); }

// Takes an optional because some operations, such as colorByAddingColor(), can answer nothing. The
// ASSERT leaves this helper before the dereferences below; the calling test still goes on to its
// next line.
void expectRGBA(const std::optional<UIColor>& color, double r, double g, double b, double a) {
    ASSERT_TRUE(color.has_value());
    EXPECT_NEAR(red(*color), r, 1e-12);
    EXPECT_NEAR(green(*color), g, 1e-12);
    EXPECT_NEAR(blue(*color), b, 1e-12);
    EXPECT_NEAR(alpha(*color), a, 1e-12);
}

TEST(ColourConversions, HueInDegreesToRGB) {
    struct Case {
        double h, s, v, r, g, b;
    };
    // At 30 degrees the hue is halfway from red (0) to yellow (60), hence green 0.5. With
    // saturation 0.5 at 300 degrees the lowest channel is 1 * (1 - 0.5) = 0.5, which is green.
    const Case cases[] = {
        {360, 1, 1, 1, 0, 0},       // a full turn is red again
        {400, 1, 1, 0, 0, 0},       // past a turn: black
        {-10, 1, 1, 0, 0, 0},
        {123, 0, 0.4, 0.4, 0.4, 0.4},  // no saturation: grey whatever the hue
        {120, 1, 1, 0, 1, 0},
        {30, 1, 1, 1, 0.5, 0},
        {300, 0.5, 1, 1, 0.5, 1},
    };
    for (const Case& c : cases) {
        // The start value lies outside the range of a channel, so an output that is never written
        // fails the comparison.
        double r = -1, g = -1, b = -1;
        hue(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-12) << c.h;
        EXPECT_NEAR(g, c.g, 1e-12) << c.h;
        EXPECT_NEAR(b, c.b, 1e-12) << c.h;
    }
    double onlyGreen = -1;
    // Outputs may be null one by one; the remaining one is still filled in.
    hue(120, 1, 1, nullptr, &onlyGreen, nullptr);
    EXPECT_EQ(onlyGreen, 1);
}

TEST(ColourConversions, RGBToHueInDegrees) {
    struct Case {
        double r, g, b, h, s, v;
    };
    // For {1, 0, 0.5} red is largest and (0 - 0.5) * 60 = -30, which wraps to 330. For {0.5, 1, 0}
    // green is largest: (2 + (0 - 0.5)) * 60 = 90. Greys and black have no hue of their own and
    // answer 0.
    const Case cases[] = {
        {0, 0, 1, 240, 1, 1}, {1, 0, 1, 300, 1, 1}, {0, 0, 0, 0, 0, 0},
        {1, 0, 0.5, 330, 1, 1}, {0.5, 0.5, 0.5, 0, 0, 0.5}, {0.5, 1, 0, 90, 1, 1},
    };
    for (const Case& c : cases) {
        double h = -1, s = -1, v = -1;
        red(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_NEAR(h, c.h, 1e-9);
        EXPECT_NEAR(s, c.s, 1e-12);
        EXPECT_NEAR(v, c.v, 1e-12);
    }
}

TEST(ColourConversions, CMYKBothWaysAndBlackIsAllKey) {
    EXPECT_TRUE(isEqualToColor(colorWithCyan(0, 1, 1, 0), UIColor::redColor()));
    EXPECT_EQ(cmyk(rgb(1, 0, 0)), (std::array<double, 4>{0, 1, 1, 0}));
    // Black would divide zero by zero.
    EXPECT_EQ(cmyk(rgb(0, 0, 0)), (std::array<double, 4>{0, 0, 0, 1}));
    EXPECT_EQ(cmyk(UIColor::blackColor()), (std::array<double, 4>{0, 0, 0, 1}));
    EXPECT_EQ(blackChannel(rgb(0, 0, 0)), 1);
    EXPECT_EQ(cyanChannel(rgb(0, 0, 0)), 0);
    // The key is 1 - 0.5 = 0.5; cyan is (1 - 0 - 0.5) / 0.5 = 1 and magenta (1 - 0.5 - 0.5) / 0.5
    // = 0. Feeding the four values back must give the same colour.
    auto teal = cmyk(rgb(0, 0.5, 0.5));
    EXPECT_NEAR(teal[0], 1, 1e-12);
    EXPECT_NEAR(teal[1], 0, 1e-12);
    EXPECT_NEAR(teal[3], 0.5, 1e-12);
    EXPECT_TRUE(isEqualToColor(colorWithCyan(teal[0], teal[1], teal[2], teal[3]), rgb(0, 0.5, 0.5)));
    // A pattern colour has no channels, so the accessor raises, and the message carries the
    // accessor's own name.
    EXPECT_EQ(raisedReason([] { magentaChannel(patternColour()); }), "Must be an RGB color to use -magentaChannel");
}

TEST(ColourConversions, PerceivedBrightnessAndHSP) {
    EXPECT_NEAR(perceivedBrightness(UIColor::whiteColor()), 1, 1e-12);
    double h = -1, s = -1, p = -1;
    RGBtoHSP(0.5, 0.5, 0.5, &h, &s, &p);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    // Blue is 240 degrees, here 2 / 3 of a turn. With red and green at zero, the brightness is the
    // root of blue's weight alone, sqrt(0.114).
    RGBtoHSP(0, 0, 1, &h, &s, &p);
    EXPECT_NEAR(h, 2.0 / 3, 1e-12);
    EXPECT_EQ(s, 1);
    EXPECT_NEAR(p, std::sqrt(0.114), 1e-12);

    testing::internal::CaptureStderr();
    double untouched = 7;
    // One null output is enough to stop the call, and the check comes before any write: the two
    // outputs that are given keep their 7.
    RGBtoHSP(0.1, 0.2, 0.3, &untouched, nullptr, &untouched);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Sorry. Please call RGBtoHSP with non-NULL H, S, and P.  Bailing.\n");
    EXPECT_EQ(untouched, 7);
}

TEST(ColourConversions, WarmthPeaksAtYellowAndVanishesAtBlue) {
    EXPECT_NEAR(warmth(hsb(0.1666666716337204)), 1, 1e-7);
    EXPECT_NEAR(warmth(hsb(2.0 / 3)), 0, 1e-7);
    // Red lies 0.16666667 of a turn from the warm point, and warmth falls to 0 at half a turn: 1 -
    // 0.16666667 / 0.5 = 0.6666667. The digits are those of a single-precision 1/6, so the
    // comparison can be exact.
    EXPECT_EQ(warmth(rgb(1, 0, 0)), 0.6666666567325592);
    EXPECT_EQ(compareWarmth(rgb(1, 1, 0), rgb(0, 0, 1)), 1);
    // A positive amount moves away from the warm point, on either side.
    EXPECT_LT(warmth(adjustWarmth(hsb(0.1), 0.1)), warmth(hsb(0.1)));
    EXPECT_LT(warmth(adjustWarmth(hsb(0.3), 0.1)), warmth(hsb(0.3)));
}

TEST(ColourConversions, MeasuresAndAdjustments) {
    EXPECT_EQ(colorfulness(rgb(1, 0, 0)), 1);
    EXPECT_EQ(colorfulness(UIColor::grayColor()), 0);
    // Pure green leaves just green's luminance weight, 0.7152 in single precision. The result is a
    // grey that keeps the source's alpha.
    UIColor mapped = colorByLuminanceMapping(rgb(0, 1, 0, 0.5));
    EXPECT_TRUE(usesMonochromeColorspace(mapped));
    EXPECT_EQ(white(mapped), 0.7152000069618225);
    EXPECT_EQ(alpha(mapped), 0.5);

    // Hue wraps round the circle: 0.9 + 0.2 = 1.1 becomes 0.1, and 0.1 - 0.2 becomes 0.9.
    // Saturation and brightness below stop at their ends instead: 0.9 + 0.5 gives 1 and 0.2 - 0.5
    // gives 0.
    EXPECT_NEAR(hue(adjustHue(hsb(0.9), 0.2)), 0.1, 1e-9);
    EXPECT_NEAR(hue(adjustHue(hsb(0.1), -0.2)), 0.9, 1e-9);
    EXPECT_NEAR(saturation(adjustSaturation(hsb(0.5, 0.9), 0.5)), 1, 1e-12);
    EXPECT_NEAR(brightness(adjustBrightness(hsb(0.5, 1, 0.2), -0.5)), 0, 1e-12);
    EXPECT_NEAR(hue(colorWithHue(rgb(1, 0, 0, 0.3), 0.5)), 0.5, 1e-9);
    EXPECT_EQ(alpha(colorWithHue(rgb(1, 0, 0, 0.3), 0.5)), 0.3);
    EXPECT_NEAR(brightness(colorWithBrightness(rgb(1, 0, 0), 0.25)), 0.25, 1e-12);
}

TEST(ColourConversions, OrderingsAndDistances) {
    // The sign does not mean the same in each ordering: a smaller first hue or saturation answers
    // 1, a smaller first brightness answers -1.
    EXPECT_EQ(compareHue(hsb(0.2), hsb(0.5)), 1);
    EXPECT_EQ(compareSaturation(hsb(0.2, 0.2), hsb(0.2, 0.5)), 1);
    EXPECT_EQ(compareBrightness(hsb(0.2, 1, 0.2), hsb(0.2, 1, 0.5)), -1);
    EXPECT_EQ(compareColorfulness(rgb(1, 0, 0), rgb(1, 0, 0)), 0);

    // The distance is the plain difference of the two hues, 0.95 - 0.05 = 0.9, not the 0.1 of the
    // short way round.
    EXPECT_NEAR(hueDistanceFrom(hsb(0.05), hsb(0.95)), 0.9, 1e-9);
    EXPECT_NEAR(distanceFrom(rgb(0, 0, 0), rgb(1, 1, 1)), std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(luminanceDistanceFrom(rgb(1, 1, 1), rgb(0, 0, 0)), 1, 1e-7);
    // Hue and saturation are treated as two sides of a right angle: sqrt(0.3 * 0.3 + 0.4 * 0.4) =
    // 0.5.
    EXPECT_NEAR(hsDistanceFrom(hsb(0.1, 0.2), hsb(0.4, 0.6)), 0.5, 1e-6);
    // Alpha plays no part in this equality, while a difference of 0.001 in one channel is enough
    // to break it.
    EXPECT_TRUE(isEqualToColor(rgb(0.2, 0.4, 0.6, 1), rgb(0.2, 0.4, 0.6, 0.1)));
    EXPECT_FALSE(isEqualToColor(rgb(0.2, 0.4, 0.6), rgb(0.2, 0.4, 0.601)));
}

TEST(ColourConversions, ChannelArithmetic) {
    expectRGBA(colorByAdding(rgb(0.5, 0.5, 0.9, 0.8), 0.25), 0.75, 0.75, 1.0, 1.0);
    expectRGBA(colorByMultiplyingBy(rgb(0.5, 0.5, 1, 0.5), 0.5), 0.25, 0.25, 0.5, 0.25);
    // Lightening takes the larger value per channel and darkening the smaller; both keep the
    // receiver's alpha of 0.6.
    expectRGBA(colorByLighteningToColor(rgb(0.2, 0.8, 0.5, 0.6), rgb(0.5, 0.5, 0.5, 1)), 0.5, 0.8, 0.5, 0.6);
    expectRGBA(colorByDarkeningToColor(rgb(0.2, 0.8, 0.5, 0.6), rgb(0.5, 0.5, 0.5, 1)), 0.2, 0.5, 0.5, 0.6);
    expectRGBA(colorByDarkeningTo(rgb(0.2, 0.8, 0.5, 0.6), 0.4), 0.2, 0.4, 0.4, 0.6);
    // Results are clamped at both ends: 0.5 * 4 = 2 becomes 1, and 0.5 * -1 becomes 0.
    expectRGBA(colorByMultiplyingByRed(rgb(0.5, 0.5, 0.5, 1), 4, 0.5, -1, 1), 1, 0.25, 0, 1);
    expectRGBA(colorByAddingColor(rgb(0.5, 0.1, 0, 0.4), UIColor::colorWithWhite(0.25, 1)), 0.75, 0.35, 0.25, 0.8);
    // Past the other colour: extrapolated, not clamped.
    expectRGBA(colorByInterpolatingToColor(rgb(0, 0.2, 0.4, 0.2), rgb(0.4, 0.4, 0.4, 0.6), 1.5), 0.6, 0.5, 0.4, 0.8);
    // A pattern as the other colour answers nothing when adding, but raises when interpolating, as
    // the last check shows.
    EXPECT_FALSE(colorByAddingColor(rgb(0.5, 0.5, 0.5), patternColour()).has_value());
    EXPECT_EQ(raisedReason([] { colorByAddingRed(patternColour(), 0.1, 0.1, 0.1, 1); }),
              "Must be a RGB color to use arithmetic operations");
    // The shorthands read the receiver's alpha first.
    EXPECT_EQ(raisedReason([] { colorByAdding(patternColour(), 0.1); }), "Must be an RGB color to use -alpha");
    EXPECT_EQ(raisedReason([] { colorByInterpolatingToColor(UIColor::redColor(), patternColour(), 0.5); }),
              "Color must be a RGB color to use arithmatic operations");
}

TEST(ColourConversions, Schemes) {
    // Luminance exactly 0.5 is not above it: white.
    EXPECT_EQ(contrastingColor(UIColor::colorWithWhite(0.5, 1)), UIColor::whiteColor());
    EXPECT_EQ(contrastingColor(UIColor::colorWithWhite(0.51, 1)), UIColor::blackColor());

    // The complement is half a turn away. An alpha of 0 comes back as 1, while 0.4 is kept.
    UIColor complement = complementaryColor(rgb(1, 0, 0, 0));
    EXPECT_NEAR(hue(complement), 0.5, 1e-9);
    EXPECT_EQ(alpha(complement), 1);
    EXPECT_EQ(alpha(complementaryColor(rgb(1, 0, 0, 0.4))), 0.4);

    struct Midpoint {
        double h1, h2, expected;
    };
    // The result is the middle of the longer way round: 0.1 and 0.3 average 0.2, and the opposite
    // point is 0.7. For 0.9 and 0.1 the longer arc passes through 0.5. Exactly half a turn apart,
    // the plain average 0.25 is used.
    for (const Midpoint& m : {Midpoint{0.1, 0.3, 0.7}, Midpoint{0.9, 0.1, 0.5}, Midpoint{0.0, 0.5, 0.25}}) {
        EXPECT_NEAR(hue(midpointColorWithColor(hsb(m.h1), hsb(m.h2))), m.expected, 1e-6) << m.h1 << " " << m.h2;
    }
    // The alphas average 0.002, which counts as none and becomes 1; the next pair gives the
    // ordinary average, 0.3.
    EXPECT_EQ(alpha(midpointColorWithColor(hsb(0.1, 1, 1, 0), hsb(0.3, 1, 1, 0.004))), 1);
    EXPECT_NEAR(alpha(midpointColorWithColor(hsb(0.1, 1, 1, 0.2), hsb(0.3, 1, 1, 0.4))), 0.3, 1e-12);

    // Each of the two steps yields a pair, one colour on either side of the start. The negative
    // step gives the same order as expected below: 30, 330, then 60, 300.
    std::vector<UIColor> analogous = analogousColorsWithStepAngle(hsb(0), -30, 2);
    ASSERT_EQ(analogous.size(), 4u);
    const double degrees[] = {30, 330, 60, 300};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(hue(analogous[i]) * 360, degrees[i], 1e-4) << i;
    EXPECT_TRUE(analogousColorsWithStepAngle(hsb(0), 30, 0).empty());

    // The given colour itself is not in the answer, just the two others at thirds of a turn.
    std::vector<UIColor> triad = triadicColors(hsb(0));
    ASSERT_EQ(triad.size(), 2u);
    EXPECT_NEAR(hue(triad[0]) * 360, 120, 1e-4);
    EXPECT_NEAR(hue(triad[1]) * 360, 240, 1e-4);
}

TEST(ColourConversions, AnalogousColoursKeepTheColoursAlphaWhateverTheStep) {
    // A full turn, a step below one degree and an ordinary step: none of them may disturb the
    // alpha.
    for (double step : {360.0, 0.5, 30.0}) {
        for (const UIColor& c : analogousColorsWithStepAngle(hsb(0.2, 1, 1, 0.7), step, 2)) EXPECT_EQ(alpha(c), 0.7) << step;
    }
}

}  // namespace
