/*
 * Checks ColorPalette: the named colours, the lookup of theme colours and background names from
 * preference strings, the chart colour pick, and the lighter and darker shades. Named colours are
 * returned by reference to shared objects, so several tests compare addresses to prove which
 * colour was picked, not just that the values agree. Lookups with an unknown name fall back to a
 * default instead of failing. Shades are compared within a small tolerance.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "foundation/ColorPalette.h"

namespace {

using Getter = const ColorComponents& (*)();

// Turns 0 to 255 components into the 0 to 1 range at full opacity; 144 becomes 144 / 255, about
// 0.5647.
ColorComponents rgb255(double r, double g, double b) { return {r / 255.0, g / 255.0, b / 255.0, 1.0}; }

TEST(ColorPalette, NamedColoursHoldTheirComponentsAndAreShared) {
    struct Case {
        const char* name;
        Getter color;
        double r, g, b;
    };
    const Case cases[] = {
        {"ThemeBlue", &ColorPalette::ThemeBlue, 0, 144, 223},
        {"ThemeGrey", &ColorPalette::ThemeGrey, 185, 186, 187},
        {"ThemeWhite", &ColorPalette::ThemeWhite, 239, 238, 238},
        {"SgcGrey", &ColorPalette::SgcGrey, 67, 79, 86},
        {"TemplateBackGround", &ColorPalette::TemplateBackGround, 229, 229, 229},
        {"Grey234", &ColorPalette::Grey234, 234, 234, 234},
        {"darkBrown", &ColorPalette::darkBrown, 101, 67, 33},
        {"aliceBlue", &ColorPalette::aliceBlue, 240, 248, 255},
        {"amethyst", &ColorPalette::amethyst, 153, 102, 204},
        {"officeGreen", &ColorPalette::officeGreen, 0, 128, 0},
        {"blue", &ColorPalette::blue, 0, 0, 255},
        {"black", &ColorPalette::black, 0, 0, 0},
        {"white", &ColorPalette::white, 255, 255, 255},
        {"redBiolet", &ColorPalette::redBiolet, 199, 21, 133},
        {"rybViolet", &ColorPalette::rybViolet, 2, 71, 54},
        {"zinnwaldite", &ColorPalette::zinnwaldite, 235, 194, 175},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.color(), rgb255(c.r, c.g, c.b)) << c.name;
        // Two calls must return the same object. The address comparisons in the later tests depend
        // on this.
        EXPECT_EQ(&c.color(), &c.color()) << c.name;
    }
    // 153 / 255 is exactly 0.6; Excel6 has fractional green and blue.
    EXPECT_EQ(ColorPalette::amethyst().red, 0.6);
    // The green and blue value is 50.2 / 255, so rgb255 with whole numbers could not express it.
    EXPECT_EQ(ColorPalette::Excel6(), (ColorComponents{100 / 255.0, 0.19686274509803922, 0.19686274509803922, 1.0}));
    // Values that several names share stay equal.
    EXPECT_EQ(ColorPalette::aqua(), ColorPalette::cyan());
    EXPECT_EQ(ColorPalette::green(), ColorPalette::limeWeb());
    EXPECT_EQ(ColorPalette::safetyOrange(), ColorPalette::blazeOrange());
}

TEST(ColorPalette, ThemeColourOfEveryPreferenceName) {
    struct Case {
        const char* name;
        Getter color;
    };
    const Case cases[] = {
        {"White", &ColorPalette::ThemeWhite},       {"DarkGrey", &ColorPalette::ThemeDarkGrey},
        {"LightGrey", &ColorPalette::ThemeLightGrey}, {"Blue", &ColorPalette::ThemeBlue},
        {"Red", &ColorPalette::ThemeRed},           {"RubyRed", &ColorPalette::ThemeRubyRed},
        {"Green", &ColorPalette::ThemeGreen},       {"NeonPurple", &ColorPalette::ThemeNeonPurple},
        {"MossGreen", &ColorPalette::ThemeMossGreen}, {"Purple", &ColorPalette::ThemePurple},
        {"Magenta", &ColorPalette::ThemeMagenta},   {"Teal", &ColorPalette::ThemeTeal},
        {"Lime", &ColorPalette::ThemeLime},         {"Brown", &ColorPalette::ThemeBrown},
        {"Pink", &ColorPalette::ThemePink},         {"Orange", &ColorPalette::ThemeOrange},
        {"Grey", &ColorPalette::ThemeGrey},
    };
    // Comparing addresses shows that the name leads to the shared colour itself; a copy with equal
    // values would fail.
    for (const Case& c : cases) EXPECT_EQ(&ColorPalette::themeColor(c.name), &c.color()) << c.name;
    // Address checks say nothing about the components, so two of the colours are also checked by
    // value.
    EXPECT_EQ(ColorPalette::themeColor("Grey"), rgb255(185, 186, 187));
    EXPECT_EQ(ColorPalette::themeColor("White"), rgb255(239, 238, 238));
}

TEST(ColorPalette, UnknownThemeNameFallsBackToTheDefaultBlue) {
    // Names from an older or hand-edited preferences file, and palette names that are not
    // theme colours.
    const char* names[] = {"", "blue", "BLUE", "Blue ", "Default", "Excel1", "Grey234", "ThemeBlue", "Turquoise"};
    // The match is exact: a different case, a trailing blank or the getter's own name such as
    // "ThemeBlue" does not count as "Blue".
    for (const char* name : names) {
        EXPECT_EQ(&ColorPalette::themeColor(name), &ColorPalette::ThemeBlue()) << '"' << name << '"';
        // Components are printed with four decimals: 144 / 255 gives 0.5647 and 223 / 255 gives
        // 0.8745.
        EXPECT_EQ(ColorPalette::themeRGBString(name), "{0.0000, 0.5647, 0.8745, 1.0000}") << name;
    }
    EXPECT_EQ(ColorPalette::themeRGBString("Blue"), "{0.0000, 0.5647, 0.8745, 1.0000}");
    // "Blue" prints the same text as the fallback, so this second name is what shows that the
    // string form really looks names up.
    EXPECT_EQ(ColorPalette::themeRGBString("Grey"), "{0.7255, 0.7294, 0.7333, 1.0000}");
}

TEST(ColorPalette, UnknownBackgroundNameFallsBackToTinyGrid) {
    const char* known[] = {"TinyGrid", "WhiteCarbonFiber", "DiamondUpholstery", "FabricPlaid",
                           "Noisy",    "SubtleStripes",    "TexturedPaper",     "WhiteBrickWall"};
    for (const char* name : known) EXPECT_EQ(ColorPalette::backgroundName(name), name);
    const char* unknown[] = {"", "tinygrid", "CarbonFiber", "Blue", "../Info", "Noisy "};
    // Names must match in full here too: "CarbonFiber" is only part of a known name, and "Noisy "
    // has one blank too many.
    for (const char* name : unknown) EXPECT_EQ(ColorPalette::backgroundName(name), "TinyGrid") << name;
}

TEST(ColorPalette, ChartColourPickWrapsModuloEight) {
    struct Case {
        std::int64_t n;
        Getter color;
    };
    // The argument alone decides the colour: 13 mod 8 is 5, the sixth entry. For -1 the unsigned
    // remainder is 7, the last entry, whereas a signed remainder would be -1 and match no entry.
    const Case cases[] = {
        {0, &ColorPalette::Excel1},  {7, &ColorPalette::Excel8},  {8, &ColorPalette::Excel1},
        {13, &ColorPalette::Excel6}, {-1, &ColorPalette::Excel8},  // -1 read as unsigned: 2^64 - 1
    };
    for (const Case& c : cases) EXPECT_EQ(&ColorPalette::GetRandomColor(c.n), &c.color()) << c.n;
}

// Red, green and blue get a tolerance for rounding in the shade calculation. Alpha must match
// exactly, because shading leaves it alone.
void expectNear(const ColorComponents& actual, const ColorComponents& expected, const char* what) {
    EXPECT_NEAR(actual.red, expected.red, 1e-12) << what;
    EXPECT_NEAR(actual.green, expected.green, 1e-12) << what;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-12) << what;
    EXPECT_EQ(actual.alpha, expected.alpha) << what;
}

ColorComponents scaled(const ColorComponents& c, double factor) {
    return {c.red * factor, c.green * factor, c.blue * factor, c.alpha};
}

TEST(ColorPalette, ShadesScaleBrightnessAndKeepHueAndSaturation) {
    // At the same hue and saturation every component scales with the brightness, so the
    // expected shade is the colour times the factor; the cases cover all six hue sectors.
    struct Case {
        // The parentheses list the components from largest to smallest, the order that determines
        // the hue sector. ThemeBlue, with 0, 144 and 223, is blue, green, red.
        const char* name;
        ColorComponents color;
    };
    const Case cases[] = {
        {"ThemeOrange (red, green, blue)", ColorPalette::ThemeOrange()},
        {"ThemeMagenta (red, blue, green)", ColorPalette::ThemeMagenta()},
        {"ThemeLime (green, red, blue)", ColorPalette::ThemeLime()},
        {"ThemeGreen (green, blue, red)", ColorPalette::ThemeGreen()},
        {"ThemeBlue (blue, green, red)", ColorPalette::ThemeBlue()},
        {"ThemePurple (blue, red, green)", ColorPalette::ThemePurple()},
        {"Grey234", ColorPalette::Grey234()},
        {"half-transparent", {0.2, 0.4, 0.1, 0.5}},
    };
    for (const Case& c : cases) {
        // The largest component is the brightness in the hue, saturation and brightness model.
        const double maximum = std::max({c.color.red, c.color.green, c.color.blue});
        expectNear(ColorPalette::darkerColor(c.color), scaled(c.color, 0.7), c.name);
        // Lightening multiplies by 1.3 but stops at brightness 1. The half-transparent case has a
        // maximum of 0.4 and reaches 0.52 uncapped. ThemeBlue has 223 / 255, about 0.875, which
        // would pass 1, so its factor is only 255 / 223.
        expectNear(ColorPalette::lighterColor(c.color), scaled(c.color, std::min(1.3, 1.0 / maximum)), c.name);
    }

    // ThemeBlue lightened reaches brightness 1.0; darkened it has brightness 0.612.
    expectNear(ColorPalette::lighterColor(ColorPalette::ThemeBlue()), {0, 144 / 223.0, 1.0, 1.0}, "lighter blue");
    // 223 / 255 times 0.7 is about 0.6122, hence the wider tolerance around the rounded 0.612.
    EXPECT_NEAR(ColorPalette::darkerColor(ColorPalette::ThemeBlue()).blue, 0.612, 0.0005);
    // White is already at full brightness and black has none to reduce, so both must come back
    // exactly as they were.
    EXPECT_EQ(ColorPalette::lighterColor(ColorPalette::white()), ColorPalette::white());
    EXPECT_EQ(ColorPalette::darkerColor(ColorPalette::black()), ColorPalette::black());
}

}  // namespace
