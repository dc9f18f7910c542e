/*
 * Checks how colours are read from text, packed hex numbers and temperatures, and the drawing of
 * the colour wheel. Parsed text gives an optional colour, which is compared directly or written
 * back as hex; temperatures are checked both ways, from kelvin to colour and through
 * kelvinDictionary() back to kelvin. The wheel is checked by sampling single pixels of the
 * finished bitmap. Warnings go to stderr, so the tests that expect them capture it around the
 * calls.
 */
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "support/colour/UIColor+Conversions.h"
#include "support/colour/UIColor+Extras.h"
#include "support/colour/UIColor+Parsing.h"
#include "tests/support/colour/ColourTesting.h"

namespace {

TEST(ColourParsing, StringFormReadsBackBothModels) {
    // The count of numbers picks the model: four are red, green, blue and alpha, two are white and
    // alpha.
    auto red = colorWithString("{1, 0, 0, 1}");
    ASSERT_TRUE(red);
    EXPECT_EQ(*red, rgb(1, 0, 0, 1));
    auto grey = colorWithString("{0.5, 1}");
    ASSERT_TRUE(grey);
    EXPECT_TRUE(usesMonochromeColorspace(*grey));
    EXPECT_EQ(white(*grey), 0.5);
    EXPECT_EQ(colorWithString("  {  0.25 ,0.5,\t0.75 , 1 }  "), rgb(0.25, 0.5, 0.75, 1));
    // Signs, exponents and a missing digit on one side of the point are accepted, and values
    // outside 0 to 1 are kept rather than clamped.
    EXPECT_EQ(colorWithString("{-1e-1, +.5, 2., 1E0}"), rgb(-0.1, 0.5, 2, 1));

    UIColor original = rgb(0.1234, 0.5, 0.9876, 0.5);
    // Compared exactly, so stringValue() must write enough digits to bring each channel back
    // unchanged.
    EXPECT_EQ(colorWithString(*stringValue(original)), original);
}

TEST(ColourParsing, StringFormRejectsEverythingElse) {
    // One, three or five numbers fit neither model. The last two entries hold forms that strtod
    // would accept, "nan" and a hex number, yet they are refused here.
    for (const char* text : {"{1, 0, 0}", "{1, 0, 0, 1, 1}", "{1, 0, 0, 1} x", "{1}", "", "{", "{}", "1, 0, 0, 1",
                             "{1 0}", "{1, , 0, 1}", "{1, 0, 0, 1", "{a, b}", "{nan, 1}", "{0x10, 1}"}) {
        EXPECT_FALSE(colorWithString(text).has_value()) << text;
    }
}

TEST(ColourParsing, HexStringForms) {
    struct Case {
        const char* text;
        std::uint32_t hex;
    };
    // Digits are read as one number up to the first character that is not hex, so "12zz34" is
    // 0x12. Three digits are no shorthand: "F00" is 0x000F00, a dark green, not red.
    const Case cases[] = {
        {"#FF8000", 0xFF8000}, {"FF8000", 0xFF8000},   {"0xff8000", 0xFF8000}, {"0XFF8000", 0xFF8000},
        {"11223344", 0x223344},  // the top byte is dropped
        {"F00", 0x000F00},     {" 12ab", 0x0012AB},    {"12zz34", 0x000012},
        {"FFFFFFFFFFFF", 0xFFFFFF},  // too large: the largest value
    };
    for (const Case& c : cases) {
        auto colour = colorWithHexString(c.text);
        ASSERT_TRUE(colour) << c.text;
        EXPECT_EQ(rgbHex(*colour), c.hex) << c.text;
    }
    auto f00 = colorWithHexString("F00");
    EXPECT_EQ(green(*f00), double(15.0f / 255.0f));
    EXPECT_EQ(red(*f00), 0);
    // Text without a leading hex digit answers nothing, and just one "#" may stand before the
    // digits.
    for (const char* text : {"", "#", "xyz", "#-1", "##12"}) EXPECT_FALSE(colorWithHexString(text).has_value()) << text;
    // "0x" alone: the "0" is a digit of its own.
    EXPECT_EQ(rgbHex(*colorWithHexString("0x")), 0u);
}

TEST(ColourParsing, PackedHexChannelsAreSinglePrecisionFractions) {
    UIColor grey = colorWithRGBHex(0x808080);
    // The quotient is formed in float and then widened. Dividing in double would give a slightly
    // different value and fail this exact comparison.
    EXPECT_EQ(red(grey), double(128.0f / 255.0f));
    EXPECT_EQ(blue(grey), double(128.0f / 255.0f));
    EXPECT_EQ(hexStringValue(colorWithRGBHex(0xFF123456)), "123456");
}

TEST(ColourParsing, KelvinFollowsTheBlackBodyCurve) {
    EXPECT_EQ(hexStringValue(colorWithKelvin(6600)), "FFFFFF");  // green 255.63 clamps
    UIColor daylight = colorWithKelvin(6500);
    EXPECT_EQ(red(daylight), 1);
    EXPECT_NEAR(green(daylight), 0.9965, 1e-4);
    EXPECT_NEAR(blue(daylight), 0.9806, 1e-4);
    // Low temperatures have no blue at all, and above the white point blue overtakes red.
    EXPECT_EQ(blue(colorWithKelvin(1900)), 0);
    EXPECT_GT(blue(colorWithKelvin(20000)), red(colorWithKelvin(20000)));

    testing::internal::CaptureStderr();
    // Out of range is a warning and not a failure: a colour still comes back.
    UIColor cold = colorWithKelvin(500);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: temperature should range between 1000 and 40000\n");
    EXPECT_TRUE(usesRGBColorspace(cold));
    testing::internal::CaptureStderr();
    // Both calls share one capture and a single line is expected: NaN warns, while 40000 itself
    // still counts as in range.
    colorWithKelvin(std::nan(""));
    colorWithKelvin(40000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: temperature should range between 1000 and 40000\n");
}

TEST(ColourParsing, TemperatureTableKeepsTheLowestTemperaturePerColour) {
    const Dictionary& table = kelvinDictionary();
    // Steps of 100 from 1000 to 40000 make 391 temperatures. The table is smaller because
    // neighbouring steps can round to the same hex colour.
    EXPECT_LT(table.size(), 391u);
    EXPECT_GT(table.size(), 100u);
    int thousands = 0;
    for (const auto& [hex, kelvin] : table) {
        if (kelvin.intValue() == 1000) ++thousands;
        EXPECT_EQ(hexStringValue(colorWithKelvin(double(kelvin.intValue()))), hex);
        // No lower step gives the same colour.
        if (kelvin.intValue() > 1000) {
            EXPECT_NE(hexStringValue(colorWithKelvin(kelvin.intValue() - 100.0)), hex);
        }
    }
    EXPECT_EQ(thousands, 1);
    // The same object is returned on each call, so a reference to it can be kept.
    EXPECT_EQ(&kelvinDictionary(), &table);
}

TEST(ColourParsing, ColourTemperatureAnswersTheNearestEntry) {
    for (double kelvin : {1500.0, 2700.0, 5000.0, 9000.0}) {
        std::string hex = *hexStringValue(colorWithKelvin(kelvin));
        // Compared with the table's entry rather than with the kelvin that went in, since a lower
        // step may share the same hex colour.
        EXPECT_EQ(colorTemperature(*colorWithHexString(hex)), kelvinDictionary().get(hex).doubleValue()) << kelvin;
    }
    EXPECT_GE(colorTemperature(rgb(0.6, 0.7, 1)), 10000);
    EXPECT_LE(colorTemperature(rgb(1, 0.4, 0)), 2000);
}

TEST(ColourParsing, ColourWheelDrawsRingsAndAnOptionalBorder) {
    // One fourteenth of the size is the unit of the layout: here w = 10, so the outer ring is
    // sampled at radius 60 and ends at 65.
    const double size = 140, w = size / 14;
    UIImagePtr plain = colorWheelOfSize(size, false), framed = colorWheelOfSize(size, true);
    ASSERT_TRUE(plain && framed);
    EXPECT_EQ(plain->size(), CGSizeMake(size, size));
    double scale = plain->scale();
    // Takes a point in polar form round the centre and converts it to a pixel through the image's
    // scale. Since y grows downwards, -pi / 2 is the top and growing angles run clockwise.
    auto probe = [&](const UIImagePtr& image, double radius, double angle) {
        double x = size / 2 + radius * std::cos(angle), y = size / 2 + radius * std::sin(angle);
        return image->bitmap().pixel(int(x * scale), int(y * scale));
    };
    const double pi = std::numbers::pi;
    // The centre is left clear; the border circle lies just outside the outer ring.
    EXPECT_EQ(probe(plain, 0, 0).a, 0);
    EXPECT_EQ(probe(plain, 6.5 * w + 1, 0.3).a, 0);
    RGBA8 border = probe(framed, 6.5 * w + 1, 0.3);
    EXPECT_GT(border.a, 240);
    EXPECT_LT(border.r + border.g + border.b, 30);
    // The outer ring is fully saturated: red just clockwise of the top, cyan opposite.
    RGBA8 top = probe(plain, 6 * w, -pi / 2 + pi / 12);
    EXPECT_EQ(top.a, 255);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.g, 20);
    RGBA8 bottom = probe(plain, 6 * w, pi / 2 + pi / 12);
    EXPECT_LT(bottom.r, 20);
    EXPECT_GT(bottom.g, 240);
    // The inner ring is pale.
    RGBA8 inner = probe(plain, w, -pi / 2 + pi / 12);
    EXPECT_GT(inner.g, 180);
    // A size that is not a number still gives an image, one pixel wide.
    EXPECT_EQ(colorWheelOfSize(std::nan(""), true)->bitmap().width(), 1);
}

}  // namespace
