/*
 * Pins down how colours turn into bytes, text and single components, down to the exact rounding
 * and the exact wording of the errors raised. Most tests run a small table of cases or compare
 * literals worked out by hand. Three kinds of colour recur: RGB ones, monochrome ones that answer
 * from a single white level, and a pattern colour that has no components to give. The random
 * colours are checked twice, first for the range they stay in, then for the precise draws they
 * take from random().
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/colour/UIColor+Extras.h"
#include "tests/support/colour/ColourTesting.h"

namespace {

TEST(ColourComponents, HexTextTruncatesWhilePackedHexClampsAndRounds) {
    struct Case {
        UIColor color;
        const char* hex;
        std::uint32_t packed;
    };
    // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153 (0x33, 0x66, 0x99), whole numbers on which
    // both conversions agree.
    const Case cases[] = {
        {UIColor::colorWithWhite(1, 1), "FFFFFF", 0xFFFFFF},
        {UIColor::colorWithWhite(0, 1), "000000", 0x000000},
        // 127.5 truncates to 127 in the text and rounds away from zero to 128 when packed.
        {rgb(1, 0.5, 0), "FF7F00", 0xFF8000},
        {rgb(0.2, 0.4, 0.6), "336699", 0x336699},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hexStringValue(c.color), c.hex) << c.hex;
        EXPECT_EQ(rgbHex(c.color), c.packed) << c.hex;
    }
    // Clamping comes before packing: 1.2 counts as 1 and -0.1 as 0, so no channel spills into its
    // neighbour.
    EXPECT_EQ(rgbHex(rgb(1.2, -0.1, 0)), 0xFF0000u);
}

TEST(ColourComponents, BytesKeepTheLowEightBitsOfOutOfRangeComponents) {
    // 1.5 * 255 is 382.5, cut to 382, and 382 - 256 leaves 126. In the next line -25.5 is cut
    // toward zero to -25, and 256 - 25 is 231.
    EXPECT_EQ(redByte(rgb(1.5, 0, 0)), 126);  // 382
    EXPECT_EQ(greenByte(rgb(0, -0.1, 0)), 231);  // -25
    EXPECT_EQ(whiteByte(UIColor::colorWithWhite(0.5, 1)), 127);
    // Not a number never reaches a byte as undefined behaviour.
    EXPECT_EQ(blueByte(rgb(0, 0, std::nan(""))), 0);
    EXPECT_EQ(colorBytes(rgb(1, 0, 0, 1)), (Bytes{0xFF, 0xFF, 0x00, 0x00}));
    // The components are multiplied by alpha before being cut to bytes: green is 0.5 * 0.5 * 255 =
    // 63.75, so 63, in the third place.
    EXPECT_EQ(premultipledColorBytes(rgb(1, 0.5, 0, 0.5)), (Bytes{127, 127, 63, 0}));
}

TEST(ColourComponents, LuminanceUsesSinglePrecisionWeights) {
    EXPECT_EQ(luminance(UIColor::whiteColor()), 1.0);
    EXPECT_EQ(luminance(rgb(1, 1, 1)), 1.0);
    // This is 0.7152 held as a float and widened to double, and the red weight below is 0.2126
    // treated the same way. Weights kept in double would fail these exact comparisons.
    EXPECT_EQ(luminance(rgb(0, 1, 0)), 0.7152000069618225);
    EXPECT_EQ(luminance(rgb(1, 0, 0)), 0.2125999927520752);
    EXPECT_NEAR(luminance(UIColor::colorWithWhite(0.5, 1)), 0.5, 1e-9);
    // Alpha plays no part.
    EXPECT_EQ(luminance(rgb(0, 1, 0, 0.2)), 0.7152000069618225);
    EXPECT_EQ(raisedReason([] { luminance(patternColour()); }), "Must be a RGB color to use -luminance");
}

TEST(ColourComponents, MonochromeColoursAnswerTheirWhiteLevelForEveryComponent) {
    UIColor grey = UIColor::colorWithWhite(0.3, 0.8);
    EXPECT_EQ(red(grey), 0.3);
    EXPECT_EQ(blue(grey), 0.3);
    // A grey has no hue or saturation in the usual sense, yet these answer the white level too,
    // not 0.
    EXPECT_EQ(hue(grey), 0.3);
    EXPECT_EQ(saturation(grey), 0.3);
    EXPECT_EQ(brightness(grey), 0.3);
    EXPECT_EQ(white(grey), 0.3);
    EXPECT_EQ(alpha(grey), 0.8);
    // Alpha keeps its own value in the last place; only the three colour places repeat the white
    // level.
    EXPECT_EQ(arrayFromRGBAComponents(grey), (std::array<double, 4>{0.3, 0.3, 0.3, 0.8}));

    UIColor orange = rgb(1, 0.5, 0, 0.25);
    EXPECT_EQ(red(orange), 1);
    EXPECT_EQ(green(orange), 0.5);
    EXPECT_EQ(alpha(orange), 0.25);
    // Red is the largest component and blue the smallest, so the hue is (0.5 - 0) / (1 - 0) = 0.5
    // of a sixth of the circle: 30 degrees, given as a fraction of a full turn.
    EXPECT_NEAR(hue(orange), 30.0 / 360, 1e-12);
    // Green times alpha: 0.5 * 0.25.
    EXPECT_EQ(premultipliedGreen(orange), 0.125);
}

TEST(ColourComponents, ReadOutsRaiseWhenTheColourCannotAnswer) {
    struct Case {
        std::function<void()> call;
        const char* reason;
    };
    const UIColor pattern = patternColour();
    // The reasons are compared letter for letter, including "a RGB" for rgbHex against "an RGB"
    // elsewhere. redByte reports -red, not a name of its own. The last case goes the other way: an
    // RGB colour cannot answer white.
    const Case cases[] = {
        {[&] { red(pattern); }, "Must be an RGB color to use -red"},
        {[&] { green(pattern); }, "Must be an RGB color to use -green"},
        {[&] { alpha(pattern); }, "Must be an RGB color to use -alpha"},
        {[&] { saturation(pattern); }, "Must be an RGB color to use -saturation"},
        {[&] { redByte(pattern); }, "Must be an RGB color to use -red"},
        {[&] { hexStringValue(pattern); }, "Must be an RGB color to use -hexStringValue"},
        {[&] { stringValue(pattern); }, "Must be an RGB color to use -stringValue"},
        {[&] { rgbHex(pattern); }, "Must be a RGB color to use -rgbHex"},
        {[&] { arrayFromRGBAComponents(pattern); }, "Must be an RGB color to use -arrayFromRGBAComponents"},
        {[] { white(UIColor::redColor()); }, "Must be a Monochrome color to use -white"},
    };
    for (const Case& c : cases) EXPECT_EQ(raisedReason(c.call), c.reason);
}

TEST(ColourComponents, ColourSpaceNames) {
    struct Case {
        int model;
        const char* name;
    };
    // -1 is a model with a name of its own, while -2 and 7, on either side of the named values,
    // get the fallback text.
    const Case cases[] = {
        {-1, "kCGColorSpaceModelUnknown"}, {0, "kCGColorSpaceModelMonochrome"}, {1, "kCGColorSpaceModelRGB"},
        {2, "kCGColorSpaceModelCMYK"},     {6, "kCGColorSpaceModelPattern"},    {7, "Not a valid color space"},
        {-2, "Not a valid color space"},
    };
    for (const Case& c : cases) EXPECT_EQ(colorSpaceString(c.model), c.name) << c.model;

    EXPECT_EQ(colorSpaceString(UIColor::colorWithWhite(0.5, 1)), "kCGColorSpaceModelMonochrome");
    EXPECT_EQ(colorSpaceString(patternColour()), "kCGColorSpaceModelPattern");
    // Being able to provide RGB components is a wider question than using the RGB space: the
    // pattern colour fails even the wider one.
    EXPECT_TRUE(canProvideRGBComponents(UIColor::grayColor()));
    EXPECT_TRUE(usesRGBColorspace(UIColor::redColor()));
    EXPECT_FALSE(usesMonochromeColorspace(UIColor::redColor()));
    EXPECT_FALSE(canProvideRGBComponents(patternColour()));
}

TEST(ColourComponents, StringValueOfBothModels) {
    EXPECT_EQ(stringValue(UIColor::colorWithWhite(0.5, 1)), "{0.5000, 1.0000}");
    // Four decimals, rounded: 144 / 255 is 0.56470..., 223 / 255 is 0.87450.... A monochrome
    // colour prints two numbers, an RGB colour four, with alpha last in both.
    EXPECT_EQ(stringValue(rgb(0, 144 / 255.0, 223 / 255.0)), "{0.0000, 0.5647, 0.8745, 1.0000}");
    EXPECT_EQ(stringValue(rgb(1, 0.5, 0, 0.25)), "{1.0000, 0.5000, 0.0000, 0.2500}");
}

TEST(ColourComponents, RandomDarkAndLightColoursStayInTheirBands) {
    // x is the width of the band: dark components lie in 0 to x, light ones in 1 - x to 1. With x
    // = 0.4 a light component is at least 0.6. The draws are random, hence fifty rounds for each
    // width.
    for (double x : {0.0, 0.4, 0.5, 1.0}) {
        for (int i = 0; i < 50; ++i) {
            UIColor dark = randomDarkColor(x), light = randomLightColor(x);
            for (double c : {red(dark), green(dark), blue(dark)}) {
                EXPECT_GE(c, 0);
                EXPECT_LE(c, x);
            }
            for (double c : {red(light), green(light), blue(light)}) {
                // The small allowance covers floating-point rounding in 1 - x and in the sum built
                // on it.
                EXPECT_GE(c, 1 - x - 1e-12);
                EXPECT_LE(c, 1);
            }
            EXPECT_EQ(alpha(dark), 1);
            EXPECT_EQ(alpha(light), 1);
        }
    }
    // A band of no width leaves a single possible colour, so the result is exact whatever was
    // drawn.
    EXPECT_EQ(hexStringValue(randomDarkColor(0)), "000000");
    EXPECT_EQ(hexStringValue(randomLightColor(0)), "FFFFFF");
}

TEST(ColourComponents, RandomColoursDrawRedGreenBlueInOrderFromTheSharedGenerator) {
    randomDarkColor(0.5);  // the first call seeds; later ones leave the generator alone
    randomLightColor(0.4);
    srandom(42);
    // random() answers 0 to 2147483647, so each quotient lies in 0 to 1. Declarators in one
    // declaration are evaluated from left to right, which fixes the draws as red, green, blue.
    double r = random() / 2147483647.0, g = random() / 2147483647.0, b = random() / 2147483647.0;
    double r2 = random() / 2147483647.0, g2 = random() / 2147483647.0, b2 = random() / 2147483647.0;
    // The same seed replays the same six numbers. Dark must be made before light, and nothing else
    // may draw in between, or the expected values would no longer line up.
    srandom(42);
    UIColor dark = randomDarkColor(0.5);
    UIColor light = randomLightColor(0.4);
    EXPECT_DOUBLE_EQ(red(dark), r * 0.5);
    EXPECT_DOUBLE_EQ(green(dark), g * 0.5);
    EXPECT_DOUBLE_EQ(blue(dark), b * 0.5);
    // The light band starts at 1 - 0.4 = 0.6 and the draw is spread over the remaining 0.4.
    EXPECT_DOUBLE_EQ(red(light), 0.6 + r2 * 0.4);
    EXPECT_DOUBLE_EQ(green(light), 0.6 + g2 * 0.4);
    EXPECT_DOUBLE_EQ(blue(light), 0.6 + b2 * 0.4);
    // Not black: a random dark colour is spread over its band.
    EXPECT_GT(r + g + b, 0);
}

}  // namespace
