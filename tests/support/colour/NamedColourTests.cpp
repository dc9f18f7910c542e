/*
 * Checks the named colour dictionaries: their contents, the lookup from name to colour and the
 * search from colour to nearest name. Lookups go through colorWithName(), with or without a
 * dictionary, and their results are compared as packed hex. The order of the dictionaries matters
 * throughout, since it settles which entry answers a name found in several and how closestColors()
 * lists its keys. Errors are reported on stderr and by an empty answer, so the tests capture that
 * stream and compare its full text.
 */
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "support/colour/NamedColorData.h"
#include "support/colour/UIColor+Conversions.h"
#include "support/colour/UIColor+Extras.h"
#include "support/colour/UIColor+NamedColors.h"
#include "support/colour/UIColor+Parsing.h"
#include "tests/support/colour/ColourTesting.h"

namespace {

TEST(NamedColours, EightDictionariesInAFixedOrderWithEveryValueReadable) {
    EXPECT_EQ(availableColorDictionaries(), (std::vector<std::string>{"Base", "Crayon", "CSS", "System", "Wikipedia",
                                                                     "Quillmere", "xkcd", "PseudoPantone"}));
    for (const NamedColorList& list : namedColorLists()) {
        // The compiled list and the dictionary built from it are held against each other; the
        // ASSERT stops before a missing dictionary is dereferenced.
        const Dictionary* dictionary = colorDictionaryNamed(std::string(list.dictionaryName));
        ASSERT_NE(dictionary, nullptr) << list.dictionaryName;
        // No name was given twice (a repeated name would have replaced the first).
        EXPECT_EQ(dictionary->size(), list.count) << list.dictionaryName;
        for (const auto& [name, hex] : *dictionary) {
            std::string digits = hex.asString();
            // Values may be written with or without a leading "#", so it is removed before the six
            // digits are counted.
            if (!digits.empty() && digits[0] == '#') digits.erase(0, 1);
            EXPECT_EQ(digits.size(), 6u) << list.dictionaryName << " " << name;
            // The cast matters because isxdigit is undefined for a negative char.
            for (char c : digits) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << name;
        }
    }
    EXPECT_EQ(colorDictionaryNamed(std::string("CSS"))->get("lightseagreen"), Value("20b2aa"));
    EXPECT_EQ(colorDictionaryNamed(std::string("System"))->size(), 14u);
    EXPECT_EQ(colorDictionaryNamed(std::string("Nope")), nullptr);
}

TEST(NamedColours, LookUpByNameInOneDictionary) {
    testing::internal::CaptureStderr();
    auto brown = colorWithName("Brown", "System");
    // Names are case-sensitive. A name that is not found answers nothing and logs nothing either,
    // which the empty capture below confirms.
    auto lowerCase = colorWithName("brown", "System");
    auto pantone = colorWithName("100C", "PseudoPantone");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(brown);
    EXPECT_EQ(hexStringValue(*brown), "996633");
    // 0x99, 0x66 and 0x33 are 153, 102 and 51 of 255, that is 0.6, 0.4 and 0.2.
    EXPECT_TRUE(isEqualToColor(*brown, rgb(0.6, 0.4, 0.2)));
    EXPECT_FALSE(lowerCase.has_value());
    ASSERT_TRUE(pantone);
    EXPECT_EQ(rgbHex(*pantone), 0xF3ED86u);
    EXPECT_EQ(rgbHex(*colorWithName("Yellowy Green", "xkcd")), rgbHex(*colorWithHexString("bff128")));
    EXPECT_EQ(rgbHex(*colorWithName("Gray (X11)", "Base")), 0xBEBEBEu);
    EXPECT_EQ(rgbHex(*colorWithName("Gray (W3C)", "Base")), 0x808080u);
}

TEST(NamedColours, BadNamesLogAndAnswerNothing) {
    struct Case {
        std::function<std::optional<UIColor>()> call;
        const char* log;
    };
    // A wrong dictionary or a missing argument is an error and is logged; a well-formed name that
    // no dictionary has is an ordinary miss and stays silent. The wording also depends on whether
    // a dictionary argument was passed.
    const Case cases[] = {
        {[] { return colorWithName("Red", "Pastels"); }, "Error: invalid dictionary name\n"},
        {[] { return colorWithName(std::nullopt, "System"); }, "Error: invalid color or dictionary name\n"},
        {[] { return colorWithName("Red", std::nullopt); }, "Error: invalid color or dictionary name\n"},
        {[] { return colorWithName(std::nullopt); }, "Error: invalid color name\n"},
        {[] { return colorWithName("No Such Colour"); }, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.call().has_value());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
    }
    // The three calls share one capture, so the expected text also fixes the order of their
    // messages. A missing dictionary name and an unknown one are worded differently in the
    // closest-name search.
    testing::internal::CaptureStderr();
    EXPECT_EQ(colorDictionaryNamed(std::nullopt), nullptr);
    EXPECT_FALSE(closestColorNameUsingDictionary(UIColor::redColor(), std::nullopt).has_value());
    EXPECT_FALSE(closestColorNameUsingDictionary(UIColor::redColor(), "Pastels").has_value());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: invalid dictionary name\nError: Must suply dictionary name to look up color\n"
              "Error: invalid dictionary name\n");
}

TEST(NamedColours, FirstDictionaryWithTheNameWins) {
    // "Aquamarine" is in several dictionaries with different values; "Base" comes first.
    EXPECT_EQ(rgbHex(*colorWithName("Aquamarine")), 0x7FFFD4u);
    // Naming the dictionary reaches the entry that the search across all of them passes over.
    EXPECT_EQ(rgbHex(*colorWithName("Aquamarine", "Crayon")), 0x71D9E2u);
    EXPECT_EQ(rgbHex(*colorWithName("Acid Green")), 0x8FFE09u);
}

TEST(NamedColours, ClosestNames) {
    EXPECT_EQ(closestSystemColorName(UIColor::redColor()), "Red");
    // 7F7F7F is nearer to mid grey than 555555 and AAAAAA.
    EXPECT_EQ(closestSystemColorName(rgb(0.5, 0.5, 0.5)), "Gray");
    // A grey made from white and alpha must give the same name as the equal RGB grey.
    EXPECT_EQ(closestSystemColorName(UIColor::colorWithWhite(0.5, 1)), "Gray");
    // One step of blue away from the entry 20b2aa, so the search has to find a near value and not
    // just an equal one.
    EXPECT_EQ(closestCSSName(*colorWithHexString("20b2ab")), "lightseagreen");
    EXPECT_EQ(closestBaseName(rgb(0.9, 0.9, 0.98)), "Lavender");
    EXPECT_EQ(closestColorName(UIColor::redColor()), "Red");
    EXPECT_EQ(closestPseudoPantoneName(UIColor::redColor()), "100C");
    // Even the exact colour of a PseudoPantone entry gets a name from elsewhere.
    auto name = closestColorName(*colorWithName("100C", "PseudoPantone"));
    ASSERT_TRUE(name);
    EXPECT_NE(*name, "100C");
    // A pattern colour has no channels to measure a distance from, so the search raises instead of
    // answering nothing.
    EXPECT_EQ(raisedReason([] { closestColorName(patternColour()); }), "Must be a RGB color to use closestColorName");
}

TEST(NamedColours, ClosestColoursHasAnEntryPerDictionary) {
    Dictionary closest = closestColors(rgb(0.1, 0.8, 0.1));
    // The comparison includes the order: keys follow the fixed order of the dictionaries.
    EXPECT_EQ(closest.keys(), availableColorDictionaries());
    EXPECT_EQ(closest.get("System"), Value("Green"));
}

TEST(NamedColours, ClosestPlainColour) {
    // Dull colours answer a grey.
    EXPECT_EQ(closestMensColor(rgb(0.5, 0.45, 0.5)), UIColor::grayColor());
    EXPECT_EQ(closestMensColor(rgb(0.05, 0.1, 0.05)), UIColor::blackColor());
    EXPECT_EQ(closestMensColor(rgb(0.7, 0.65, 0.68)), UIColor::lightGrayColor());
    // Saturated ones compare hues only: purple shares magenta's hue and brown orange's, and
    // the one listed first wins.
    EXPECT_EQ(closestMensColor(rgb(0.9, 0.1, 0.1)), UIColor::redColor());
    // Half-bright purple and magenta both have hue 300 degrees. In the next line (0.6, 0.3, 0) has
    // hue 30, as orange does.
    EXPECT_EQ(closestMensColor(rgb(0.5, 0, 0.5)), UIColor::magentaColor());
    EXPECT_EQ(closestMensColor(rgb(0.6, 0.3, 0)), UIColor::orangeColor());
    EXPECT_EQ(closestMensColor(rgb(0.1, 0.2, 0.9)), UIColor::blueColor());
}

TEST(NamedColours, OneLineDescription) {
    EXPECT_EQ(valueString(UIColor::redColor()),
              "FF0000 [255 0 0] (Red): RGB:(1.000000, 0.000000, 0.000000) HSB:(0.000000, 1.000000, 1.000000) "
              "CMYK:(0, 1, 1, 0) alpha: 1.000000");
    // The alpha of 0.5 shows up in the last field alone: name, hex and the other models describe
    // the colour as if it were opaque. Black is written with key 1 and no ink in the other three.
    EXPECT_EQ(valueString(rgb(0, 0, 0, 0.5)),
              "000000 [0 0 0] (Black): RGB:(0.000000, 0.000000, 0.000000) HSB:(0.000000, 0.000000, 0.000000) "
              "CMYK:(0, 0, 0, 1) alpha: 0.500000");
}

}  // namespace
