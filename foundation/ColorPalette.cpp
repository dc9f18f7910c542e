/*
 * Defines the named colours and the lookups and shades based on them. One macro table is expanded
 * twice, into a list of names with getters and into the getters themselves, so a name and its
 * colour cannot drift apart. Theme and background lookups turn a string into a known entry and
 * fall back to a default for an unknown one. Lighter and darker shades pass through hue,
 * saturation and brightness and back, so the change touches brightness alone. Named colours are
 * returned as references to constants, derived shades and strings by value.
 */
#include "foundation/ColorPalette.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Name, then red, green and blue on the 0-255 scale. Excel6's green and blue are 50.2.
#define STELVANE_PALETTE(X) \
    X(SgcGrey, 67, 79, 86) \
    X(Excel1, 60, 60, 100) \
    X(Excel2, 60, 20, 40) \
    X(Excel3, 100, 100, 80) \
    X(Excel4, 80, 100, 100) \
    X(Excel5, 40, 0, 40) \
    X(Excel6, 100, 50.2, 50.2) \
    X(Excel7, 0, 40, 80) \
    X(Excel8, 80, 80, 100) \
    X(BrandiesBlue, 0, 112, 255) \
    X(Grey234, 234, 234, 234) \
    X(cyan1, 0, 147, 221) \
    X(ThemeRubyRed, 144, 85, 67) \
    X(ThemeLightGrey, 140, 139, 138) \
    X(ThemeDarkGrey, 96, 93, 92) \
    X(ThemeBlue, 0, 144, 223) \
    X(ThemeRed, 220, 39, 22) \
    X(ThemeGreen, 0, 147, 59) \
    X(ThemeNeonPurple, 184, 77, 144) \
    X(ThemeMossGreen, 94, 104, 110) \
    X(ThemePurple, 107, 33, 120) \
    X(ThemeMagenta, 221, 19, 122) \
    X(ThemeTeal, 3, 166, 165) \
    X(ThemeLime, 133, 188, 45) \
    X(ThemeBrown, 170, 81, 39) \
    X(ThemePink, 215, 104, 156) \
    X(ThemeOrange, 231, 140, 44) \
    X(ThemeWhite, 239, 238, 238) \
    X(ThemeGrey, 185, 186, 187) \
    X(TemplateBackGround, 229, 229, 229) \
    X(aliceBlue, 240, 248, 255) \
    X(alizarin, 227, 38, 54) \
    X(amaranth, 229, 43, 80) \
    X(amber, 255, 191, 0) \
    X(amethyst, 153, 102, 204) \
    X(apricot, 251, 206, 177) \
    X(aqua, 0, 255, 255) \
    X(aquamarine, 127, 255, 212) \
    X(armyGreen, 75, 83, 32) \
    X(asparagus, 123, 160, 91) \
    X(atomicTangerine, 255, 153, 102) \
    X(auburn, 111, 53, 26) \
    X(azure, 0, 127, 255) \
    X(azureWeb, 240, 255, 255) \
    X(babyBlue, 224, 255, 255) \
    X(beige, 245, 245, 220) \
    X(bistre, 61, 43, 31) \
    X(black, 0, 0, 0) \
    X(blue, 0, 0, 255) \
    X(pigmentBlue, 51, 51, 153) \
    X(rybBlue, 2, 71, 254) \
    X(blueGreen, 0, 223, 223) \
    X(blueViolet, 138, 43, 226) \
    X(bondiBlue, 0, 149, 182) \
    X(brass, 181, 166, 66) \
    X(brightGreen, 102, 255, 0) \
    X(brightPink, 255, 0, 127) \
    X(brightTurquoise, 8, 232, 222) \
    X(brilliantRose, 255, 85, 163) \
    X(britishRacingGreen, 0, 66, 37) \
    X(bronze, 205, 127, 50) \
    X(brown, 150, 75, 0) \
    X(buff, 240, 220, 130) \
    X(burgundy, 128, 0, 32) \
    X(burntOrange, 204, 85, 0) \
    X(burntSienna, 233, 116, 81) \
    X(burntUmber, 138, 51, 36) \
    X(camouflageGreen, 120, 134, 107) \
    X(caputMortuum, 89, 39, 32) \
    X(cardinal, 196, 30, 58) \
    X(carmine, 150, 0, 24) \
    X(carnationPink, 255, 166, 201) \
    X(carolinaBlue, 156, 186, 227) \
    X(carrotOrange, 237, 145, 33) \
    X(celadon, 172, 225, 175) \
    X(cerise, 222, 49, 99) \
    X(cerulean, 0, 123, 167) \
    X(ceruleanBlue, 42, 82, 190) \
    X(champagne, 247, 231, 206) \
    X(charcoal, 70, 70, 70) \
    X(chartreuse, 223, 255, 0) \
    X(chartreuseWeb, 127, 255, 0) \
    X(cherryBlossomPink, 255, 183, 197) \
    X(chestnut, 205, 92, 92) \
    X(chocolate, 123, 63, 0) \
    X(cinnabar, 227, 66, 52) \
    X(cinnamon, 210, 105, 30) \
    X(cobalt, 0, 71, 171) \
    X(columbiaBlue, 155, 221, 255) \
    X(copper, 184, 115, 51) \
    X(copperRose, 153, 102, 102) \
    X(coral, 255, 127, 80) \
    X(coralRed, 255, 64, 64) \
    X(corn, 251, 236, 93) \
    X(cornflowerBlue, 100, 149, 237) \
    X(cosmicLatte, 255, 248, 231) \
    X(cream, 255, 253, 208) \
    X(crimson, 220, 20, 60) \
    X(cyan, 0, 255, 255) \
    X(processCyan, 0, 180, 247) \
    X(darkBlue, 0, 0, 139) \
    X(darkBrown, 101, 67, 33) \
    X(darkCerulean, 8, 69, 126) \
    X(darkChestnut, 152, 105, 96) \
    X(darkCoral, 205, 91, 69) \
    X(darkGoldenrod, 184, 134, 11) \
    X(darkGreen, 1, 50, 32) \
    X(darkKhaki, 189, 183, 107) \
    X(darkPastelGreen, 3, 192, 60) \
    X(darkPink, 231, 84, 128) \
    X(darkScarlet, 86, 3, 125) \
    X(darkSalmon, 233, 150, 122) \
    X(darkSlateGray, 47, 79, 79) \
    X(darkSpringGreen, 23, 114, 69) \
    X(darkTan, 145, 129, 81) \
    X(darkTurquoise, 0, 206, 209) \
    X(darkViolet, 148, 0, 211) \
    X(deepCerise, 218, 50, 135) \
    X(deepChestnut, 185, 78, 72) \
    X(deepFuchsia, 193, 84, 193) \
    X(deepLilac, 153, 85, 187) \
    X(deepMagenta, 204, 0, 204) \
    X(deepPeach, 255, 203, 164) \
    X(deepPink, 255, 20, 147) \
    X(denim, 21, 96, 189) \
    X(dodgerBlue, 30, 144, 255) \
    X(ecru, 194, 178, 128) \
    X(egyptianBlue, 16, 52, 166) \
    X(electricBlue, 125, 249, 255) \
    X(electricGreen, 0, 255, 0) \
    X(electricIndigo, 102, 0, 255) \
    X(electricLime, 204, 255, 0) \
    X(electricPurple, 191, 0, 255) \
    X(emerald, 80, 200, 120) \
    X(eggplant, 97, 64, 81) \
    X(faluRed, 128, 24, 24) \
    X(fernGreen, 79, 121, 66) \
    X(firebrick, 178, 34, 34) \
    X(flax, 238, 220, 130) \
    X(forestGreen, 34, 139, 34) \
    X(frenchRose, 246, 74, 138) \
    X(fuchsia, 255, 0, 255) \
    X(fuchsiaPink, 255, 119, 255) \
    X(gamboge, 228, 155, 15) \
    X(metallicGold, 212, 175, 55) \
    X(goldWeb, 255, 215, 0) \
    X(goldenBrown, 153, 101, 21) \
    X(goldenYellow, 255, 223, 0) \
    X(goldenrod, 218, 165, 32) \
    X(greyAsparagus, 70, 89, 69) \
    X(green, 0, 255, 0) \
    X(greenWeb, 0, 128, 0) \
    X(pigmentGreen, 0, 165, 80) \
    X(rybGreen, 102, 176, 50) \
    X(greenYellow, 173, 255, 47) \
    X(grey, 128, 128, 128) \
    X(hanPurple, 82, 24, 250) \
    X(harlequin, 63, 255, 0) \
    X(heliotrope, 223, 115, 255) \
    X(hollywoodCerise, 244, 0, 161) \
    X(hotMagenta, 255, 0, 204) \
    X(hotPink, 255, 105, 180) \
    X(indigo, 0, 65, 106) \
    X(indigoWeb, 75, 0, 130) \
    X(internationalKleinBlue, 0, 47, 167) \
    X(internationalOrange, 255, 79, 0) \
    X(islamicGreen, 0, 153, 0) \
    X(ivory, 255, 255, 240) \
    X(jade, 0, 168, 107) \
    X(kellyGreen, 76, 187, 23) \
    X(khaki, 195, 176, 145) \
    X(lightKhaki, 240, 230, 140) \
    X(lavender, 181, 126, 220) \
    X(lavenderWeb, 230, 230, 250) \
    X(lavenderBlue, 204, 204, 255) \
    X(lavenderBlush, 255, 240, 245) \
    X(lavenderGrey, 196, 195, 221) \
    X(lavenderMagenta, 238, 130, 238) \
    X(lavenderPink, 251, 174, 210) \
    X(lavenderPurple, 150, 120, 182) \
    X(lavenderRose, 251, 160, 227) \
    X(lawnGreen, 124, 252, 0) \
    X(lemon, 253, 233, 16) \
    X(lemonChiffon, 255, 250, 205) \
    X(lightBlue, 173, 216, 230) \
    X(lightPink, 255, 182, 193) \
    X(lilac, 200, 162, 200) \
    X(lime, 191, 255, 0) \
    X(limeWeb, 0, 255, 0) \
    X(limeGreen, 50, 205, 50) \
    X(linen, 250, 240, 230) \
    X(magenta, 255, 0, 255) \
    X(magentaDye, 202, 31, 23) \
    X(processMagenta, 255, 0, 144) \
    X(magicMint, 170, 240, 209) \
    X(magnolia, 248, 244, 255) \
    X(malachite, 11, 218, 81) \
    X(maroonWeb, 128, 0, 0) \
    X(maroon, 176, 48, 96) \
    X(mayaBlue, 115, 194, 251) \
    X(mauve, 224, 176, 255) \
    X(mauveTaupe, 145, 95, 109) \
    X(mediumBlue, 0, 0, 205) \
    X(mediumCarmine, 175, 64, 53) \
    X(mediumLavenderMagenta, 204, 153, 204) \
    X(mediumPurple, 147, 112, 219) \
    X(mediumSpringGreen, 0, 250, 154) \
    X(midnightBlue, 0, 51, 102) \
    X(mintGreen, 152, 255, 152) \
    X(mistyRose, 255, 228, 225) \
    X(mossGreen, 173, 223, 173) \
    X(mountbattenPink, 153, 122, 141) \
    X(mustard, 255, 219, 88) \
    X(myrtle, 33, 66, 30) \
    X(navajoWhite, 255, 222, 173) \
    X(navyBlue, 0, 0, 128) \
    X(ochre, 204, 119, 34) \
    X(officeGreen, 0, 128, 0) \
    X(oldGold, 207, 181, 59) \
    X(oldLace, 253, 245, 230) \
    X(oldLavender, 121, 104, 120) \
    X(oldRose, 192, 46, 76) \
    X(olive, 128, 128, 0) \
    X(oliveDrab, 107, 142, 35) \
    X(olivine, 154, 185, 115) \
    X(orange, 255, 127, 0) \
    X(rybOrange, 251, 153, 2) \
    X(orangeWeb, 255, 165, 0) \
    X(orangePeel, 255, 160, 0) \
    X(orangeRed, 255, 69, 0) \
    X(orchid, 218, 112, 214) \
    X(paleBlue, 175, 238, 238) \
    X(paleBrown, 152, 118, 84) \
    X(paleCarmine, 175, 64, 53) \
    X(paleChestnut, 221, 173, 175) \
    X(paleCornflowerBlue, 171, 205, 239) \
    X(paleMagenta, 249, 132, 229) \
    X(palePink, 250, 218, 221) \
    X(paleRedViolet, 219, 112, 147) \
    X(papayaWhip, 255, 239, 213) \
    X(pastelGreen, 119, 221, 119) \
    X(pastelPink, 255, 209, 220) \
    X(peach, 255, 229, 180) \
    X(peachOrange, 255, 204, 153) \
    X(peachYellow, 250, 223, 173) \
    X(pear, 209, 226, 49) \
    X(periwinkle, 204, 204, 255) \
    X(persianBlue, 28, 57, 187) \
    X(persianGreen, 0, 166, 147) \
    X(persianIndigo, 50, 18, 122) \
    X(persianOrange, 217, 144, 88) \
    X(persianRed, 204, 51, 51) \
    X(persianPink, 247, 127, 190) \
    X(persianRose, 254, 40, 162) \
    X(persimmon, 236, 88, 0) \
    X(pineGreen, 1, 121, 111) \
    X(pink, 255, 192, 203) \
    X(pinkOrange, 255, 153, 102) \
    X(platinum, 229, 228, 226) \
    X(plum, 204, 153, 204) \
    X(powderBlue, 176, 224, 230) \
    X(puce, 204, 136, 153) \
    X(prussianBlue, 0, 49, 83) \
    X(psychedelicPurple, 221, 0, 255) \
    X(pumpkin, 255, 117, 24) \
    X(purpleWeb, 128, 0, 128) \
    X(purple, 160, 92, 240) \
    X(purpleTaupe, 80, 64, 77) \
    X(rawUmber, 115, 74, 18) \
    X(razzmatazz, 227, 11, 92) \
    X(red, 255, 0, 0) \
    X(pigmentRed, 237, 28, 36) \
    X(rybRed, 254, 39, 18) \
    X(redBiolet, 199, 21, 133) \
    X(richCarmine, 215, 0, 64) \
    X(robinEggBlue, 0, 204, 204) \
    X(rose, 255, 0, 127) \
    X(roseMadder, 227, 38, 54) \
    X(roseTaupe, 144, 93, 93) \
    X(royalBlue, 65, 105, 225) \
    X(royalPurple, 107, 63, 160) \
    X(ruby, 224, 17, 95) \
    X(russet, 128, 70, 27) \
    X(rust, 183, 65, 14) \
    X(safetyOrange, 255, 102, 0) \
    X(blazeOrange, 255, 102, 0) \
    X(saffron, 244, 196, 48) \
    X(salmon, 255, 140, 105) \
    X(sandyBrown, 244, 164, 96) \
    X(sangria, 146, 0, 10) \
    X(sapphire, 8, 37, 103) \
    X(scarlet, 255, 36, 0) \
    X(schoolBusYellow, 255, 216, 0) \
    X(seaGreen, 46, 139, 87) \
    X(seashell, 255, 245, 238) \
    X(selectiveYellow, 255, 186, 0) \
    X(sepia, 112, 66, 20) \
    X(shamrockGreen, 0, 158, 96) \
    X(shockingPink, 252, 15, 192) \
    X(silver, 192, 192, 192) \
    X(skyBlue, 135, 206, 235) \
    X(slateGrey, 112, 128, 144) \
    X(smalt, 0, 51, 153) \
    X(springBud, 167, 252, 0) \
    X(springGreen, 0, 255, 127) \
    X(steelBlue, 70, 130, 180) \
    X(tan, 210, 180, 140) \
    X(tangerine, 242, 133, 0) \
    X(tangerineYellow, 255, 204, 0) \
    X(taupe, 72, 60, 50) \
    X(teaGreen, 208, 240, 192) \
    X(teaRoseOrange, 248, 131, 194) \
    X(teaRose, 244, 194, 194) \
    X(teal, 0, 128, 128) \
    X(tawny, 205, 87, 0) \
    X(terraCotta, 226, 114, 91) \
    X(thistle, 216, 191, 216) \
    X(tomato, 255, 99, 71) \
    X(turquoise, 48, 213, 200) \
    X(tyrianPurple, 102, 2, 60) \
    X(ultramarine, 18, 10, 143) \
    X(unitedNationsBlue, 91, 146, 229) \
    X(vegasGold, 197, 179, 88) \
    X(vermilion, 227, 66, 51) \
    X(violet, 139, 0, 255) \
    X(violetWeb, 238, 130, 238) \
    X(rybViolet, 2, 71, 54) \
    X(viridian, 64, 130, 109) \
    X(wheat, 245, 222, 179) \
    X(white, 255, 255, 255) \
    X(wisteria, 201, 160, 220) \
    X(yellow, 255, 255, 0) \
    X(processYellow, 255, 239, 0) \
    X(rybYellow, 254, 254, 51) \
    X(yellowGreen, 154, 205, 50) \
    X(zinnwaldite, 235, 194, 175)

using NamedColorGetter = const ColorComponents& (*)();

// Pairs a colour's name with the function that returns it. The name views a string literal, so it
// stays valid for the whole run.
struct NamedColor {
    std::string_view name;
    NamedColorGetter color;
};

// The # operator turns the table's identifier into text, so the lookup name is spelled exactly
// like the getter, upper and lower case included.
#define STELVANE_NAMED_COLOR(name, r, g, b) NamedColor{#name, &ColorPalette::name},
// Holds function addresses rather than colours, which lets the list be a compile-time constant
// although the getters are defined further down.
constexpr NamedColor namedColors[] = {STELVANE_PALETTE(STELVANE_NAMED_COLOR)};
#undef STELVANE_NAMED_COLOR

// The background names that backgroundName accepts. The array's size is fixed at 8, so adding a
// name means raising that number too.
constexpr std::array<std::string_view, 8> patternBackgrounds = {
    "TinyGrid", "WhiteCarbonFiber", "DiamondUpholstery", "FabricPlaid",
    "Noisy",    "SubtleStripes",    "TexturedPaper",     "WhiteBrickWall"};

// Must stay one of the names in patternBackgrounds, since backgroundName returns it without
// checking it.
constexpr std::string_view defaultBackground = "TinyGrid";

// A colour as hue, saturation and brightness, all on a scale of 0 to 1. Hue is a position on the
// colour circle: red at 0, green at 1/3, blue at 2/3.
struct HueSaturationBrightness {
    double hue = 0;  // 0 to 1
    double saturation = 0;
    double brightness = 0;
};

// Brightness is the largest component, saturation is the spread between largest and smallest
// relative to the largest, and hue comes from which component leads and how the other two differ.
// ThemeBlue (0, 144, 223) gives brightness 223/255 = 0.8745, saturation 1 and hue 0.559.
HueSaturationBrightness toHueSaturationBrightness(const ColorComponents& c) {
    const double maximum = std::max({c.red, c.green, c.blue});
    const double minimum = std::min({c.red, c.green, c.blue});
    const double delta = maximum - minimum;
    HueSaturationBrightness hsb;
    hsb.brightness = maximum;
    // Black has a maximum of 0, so the test avoids dividing by zero and gives saturation 0.
    hsb.saturation = maximum > 0 ? delta / maximum : 0;
    // A grey has no spread and therefore no hue; it keeps hue 0, and the divisions by delta below
    // are skipped.
    if (delta > 0) {
        double sector;
        // Exact comparison works here because maximum is a copy of one of the three components. On
        // a tie the earlier branch wins with the same result: yellow (1, 1, 0) gives sector 1
        // here, and the green branch would give 1 as well.
        if (maximum == c.red) {
            sector = (c.green - c.blue) / delta;
            // When blue exceeds green the sector is negative, so it is moved up a full turn: (1,
            // 0, 0.5) gives -0.5, which becomes 5.5.
            if (sector < 0) sector += 6;
        } else if (maximum == c.green) {
            // Green lies at sector 2, and the difference moves it by up to one sector either way,
            // towards red or towards blue.
            sector = (c.blue - c.red) / delta + 2;
        } else {
            // Blue lies at sector 4. For ThemeBlue this is (0 - 144) / 223 + 4 = 3.354.
            sector = (c.red - c.green) / delta + 4;
        }
        // Six sectors make the full circle, so dividing by 6 brings the hue to the 0 to 1 scale.
        hsb.hue = sector / 6;
    }
    return hsb;
}

// The inverse of toHueSaturationBrightness. The circle is cut into six sectors; in each one
// component is at its highest, one at its lowest, and the third moves between the two. Alpha has
// no part in the conversion and is passed through.
ColorComponents fromHueSaturationBrightness(const HueSaturationBrightness& hsb, double alpha) {
    const double v = hsb.brightness;
    const double s = hsb.saturation;
    // The remainder wraps a hue of 1 back to sector 0, so it gives the same red as hue 0.
    const double sector = std::fmod(hsb.hue * 6, 6.0);
    const int i = int(std::floor(sector));
    // How far the hue has moved into its sector, from 0 up to but not including 1.
    const double f = sector - i;
    // p is the lowest component, q falls from v to p across the sector, and t rises from p to v.
    // With saturation 0 all three equal v, which gives a grey.
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (i) {
    // From red to yellow: red stays highest while green rises. The later cases go round the circle
    // in the same way, with falling and rising sectors alternating.
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    // ThemeBlue lands here with f = 0.354: p is 0 and q is 0.8745 * (1 - 0.354) = 0.5647, which is
    // its green of 144/255 again.
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    // Sector 5, from magenta back to red; as the default it also gives the function a return on
    // every path.
    default: return {v, p, q, alpha};
    }
}

// Multiplies the brightness and keeps hue, saturation and alpha. Black stays black whatever the
// factor, because its brightness is 0.
ColorComponents withBrightnessScaled(const ColorComponents& color, double factor) {
    HueSaturationBrightness hsb = toHueSaturationBrightness(color);
    // The cap keeps components within 1. It is applied to the brightness, not to single
    // components, so their proportions hold: ThemeBlue times 1.3 would reach 1.137, is held at 1,
    // and green becomes 0.6457 beside blue 1.
    hsb.brightness = std::min(hsb.brightness * factor, 1.0);
    return fromHueSaturationBrightness(hsb, color.alpha);
}

// Appends the value with exactly four decimals, so 1 becomes 1.0000.
void appendFixed4(std::string& out, double value) {
    char buffer[64];
    // to_chars ignores the locale and writes a point as the decimal sign; a decimal comma would be
    // confused with the commas between the components.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    // to_chars writes no terminating zero, so the end of the text is taken from result.ptr.
    out.append(buffer, result.ptr);
}

}  // namespace

// Dividing by 255.0 forces floating-point division; with whole numbers on both sides most
// components would drop to 0. The static constant is what makes returning a reference valid after
// the call. Alpha is 1 for every palette colour.
#define STELVANE_DEFINE_COLOR(name, r, g, b)                                   \
    const ColorComponents& ColorPalette::name() {                              \
        static constexpr ColorComponents color{r / 255.0, g / 255.0, b / 255.0, 1.0}; \
        return color;                                                          \
    }
// Expands to one getter for each table row. Each is defined as a member of ColorPalette, so a new
// row also needs a matching declaration in the class.
STELVANE_PALETTE(STELVANE_DEFINE_COLOR)
#undef STELVANE_DEFINE_COLOR

const ColorComponents& ColorPalette::themeColor(std::string_view name) {
    // Resolved by name among all named colours, as "Theme" followed by the preference value.
    constexpr std::string_view prefix = "Theme";
    // An empty name goes straight to the default; no entry is called just "Theme", so the search
    // would not find one either.
    if (name.size() > 0) {
        for (const NamedColor& entry : namedColors) {
            // The lengths must match before the text is compared, so "Red" finds ThemeRed and not
            // ThemeRubyRed. Case counts too: "red" matches nothing and ends at the default.
            if (entry.name.size() == prefix.size() + name.size() && entry.name.starts_with(prefix) &&
                entry.name.substr(prefix.size()) == name)
                return entry.color();
        }
    }
    return ThemeBlue();
}

// Writes red, green, blue and alpha in braces, on the 0 to 1 scale. An unknown name gives the
// default theme's text: {0.0000, 0.5647, 0.8745, 1.0000}.
std::string ColorPalette::themeRGBString(std::string_view name) {
    const ColorComponents& color = themeColor(name);
    std::string out = "{";
    appendFixed4(out, color.red);
    out += ", ";
    appendFixed4(out, color.green);
    out += ", ";
    appendFixed4(out, color.blue);
    out += ", ";
    appendFixed4(out, color.alpha);
    return out + "}";
}

// Nothing random happens here: the same n gives the same colour, and eight successive values of n
// go through all eight chart colours before they repeat.
const ColorComponents& ColorPalette::GetRandomColor(std::int64_t n) {
    static constexpr NamedColorGetter chartColors[] = {&Excel1, &Excel2, &Excel3, &Excel4,
                                                       &Excel5, &Excel6, &Excel7, &Excel8};
    // The cast to unsigned keeps the index within 0 to 7 for a negative n, where a signed
    // remainder could be negative. As 2^64 is a multiple of 8, the cycle runs on unbroken below
    // zero: -1 gives Excel8, 0 gives Excel1 and 10 gives Excel3.
    return chartColors[std::uint64_t(n) % 8]();
}

// A colour already at full brightness, such as white or pure red, comes back unchanged because of
// the cap.
ColorComponents ColorPalette::lighterColor(const ColorComponents& color) { return withBrightnessScaled(color, 1.3); }

// Scales all three components alike: ThemeBlue's blue goes from 0.8745 to 0.6122 and its green
// from 0.5647 to 0.3953. This does not exactly undo lighterColor, since 1.3 * 0.7 is 0.91.
ColorComponents ColorPalette::darkerColor(const ColorComponents& color) { return withBrightnessScaled(color, 0.7); }

std::string ColorPalette::backgroundName(std::string_view name) {
    // The whole name must match, including case.
    const bool known = std::ranges::find(patternBackgrounds, name) != patternBackgrounds.end();
    // Returns a string of its own, so the result does not depend on how long the caller's text
    // lives.
    return std::string(known ? name : defaultBackground);
}

#undef STELVANE_PALETTE
