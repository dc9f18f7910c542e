/*
 * Exercises colours, fonts, attributed strings and images by building each through its public
 * calls and reading back components, measurements, runs or single pixels. The drawing tests share
 * a current image context: Begin makes one, drawing goes to what UIGraphicsGetCurrentContext
 * returns, the image is taken from it, and End removes it, so the image has to be fetched before
 * End. The named-image test also depends on the main bundle's resource path and the image cache,
 * both of which outlive a single test, so a fixture sets them up and puts them back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/NSBundle.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

TEST(UIColor, ComponentsReadBackInEveryModel) {
    struct Case {
        UIColor color;
        double r, g, b, h, s, v;
    };
    // Hue is a fraction of a full turn, not degrees. For 0.2, 0.4, 0.8 the largest part is 0.8 and
    // the spread 0.6, so saturation is 0.6 / 0.8 = 0.75 and hue is 60 * (4 + (0.2 - 0.4) / 0.6) =
    // 220 degrees. Greys have no hue or saturation and report 0 for both.
    const Case cases[] = {
        {UIColor::colorWithRed(1, 0, 0, 1), 1, 0, 0, 0, 1, 1},
        {UIColor::colorWithRed(0.2, 0.4, 0.8, 0.5), 0.2, 0.4, 0.8, 220.0 / 360, 0.75, 0.8},
        {UIColor::colorWithWhite(0.5, 1), 0.5, 0.5, 0.5, 0, 0, 0.5},
        {UIColor::colorWithHue(120.0 / 360, 1, 0.5, 1), 0, 0.5, 0, 120.0 / 360, 1, 0.5},
        {UIColor::colorWithHue(300.0 / 360, 0.5, 1, 1), 1, 0.5, 1, 300.0 / 360, 0.5, 1},
    };
    for (const Case& c : cases) {
        double r, g, b, a, h, s, v;
        // Asserted rather than expected, because the doubles start uninitialised and mean nothing
        // unless the getter succeeded.
        ASSERT_TRUE(c.color.getRed(&r, &g, &b, &a));
        EXPECT_NEAR(r, c.r, 1e-9);
        EXPECT_NEAR(g, c.g, 1e-9);
        EXPECT_NEAR(b, c.b, 1e-9);
        ASSERT_TRUE(c.color.getHue(&h, &s, &v, &a));
        EXPECT_NEAR(h, c.h, 1e-9);
        EXPECT_NEAR(s, c.s, 1e-9);
        EXPECT_NEAR(v, c.v, 1e-9);
    }
    double w, a;
    EXPECT_TRUE(UIColor::colorWithWhite(0.25, 0.5).getWhite(&w, &a));
    EXPECT_EQ(w, 0.25);
    EXPECT_EQ(a, 0.5);
    auto pattern = UIColor::colorWithPatternImage(UIImage::imageWithColor({1, 0, 0, 1}, {2, 2}));
    // No hue is negative, so if -1 survives the call, the failing getter left its output alone.
    double h = -1;
    EXPECT_FALSE(pattern.getHue(&h, nullptr, nullptr, nullptr));
    EXPECT_FALSE(pattern.getRed(nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(pattern.getWhite(nullptr, nullptr));
    EXPECT_EQ(h, -1);
    // Alpha above 1 is clamped when the colour is made.
    EXPECT_EQ(UIColor::colorWithRed(1, 0, 0, 2).alpha(), 1);
}

TEST(UIFont, PlatformNamesMapToFixedFaces) {
    auto regular = UIFont::fontWithName("HelveticaNeue", 13);
    auto medium = UIFont::fontWithName("HelveticaNeue-Medium", 17);
    auto bold = UIFont::fontWithName("HelveticaNeue-Bold", 16);
    // Each result may be empty, so this must hold before the dereferences below.
    ASSERT_TRUE(regular && medium && bold);
    EXPECT_EQ(regular->description(), (FontDescription{"DejaVu Sans", false, 13}));
    EXPECT_EQ(medium->description(), (FontDescription{"DejaVu Sans", true, 17}));
    // The font keeps the name it was asked for, although its description names the face that
    // stands in for it.
    EXPECT_EQ(bold->fontName(), "HelveticaNeue-Bold");
    // An unknown name gives an empty result instead of a fallback face.
    EXPECT_FALSE(UIFont::fontWithName("Comic Sans", 12));
    // Both fonts are 17 points, so the difference in width comes from the face alone.
    EXPECT_GT(medium->sizeOfString("Bridges").width, UIFont::fontWithName("HelveticaNeue", 17)->sizeOfString("Bridges").width);
    EXPECT_EQ(regular->fontWithSize(20).pointSize(), 20);
}

TEST(NSAttributedString, RangesCountUTF16Units) {
    // "é" is one unit in two bytes; "𝄞" is two units in four bytes.
    NSAttributedString text("é𝄞ab");
    // One unit for the accented letter, two for the clef and one each for a and b.
    EXPECT_EQ(text.length(), 5u);
    NSTextAttributes red;
    red.foregroundColor = UIColor::redColor();
    text.addAttributes(red, {3, 1});  // "a"
    NSTextAttributes link;
    link.link = "https://example.org";
    text.addAttributes(link, {1, 2});  // the clef
    EXPECT_EQ(text.attributesAtIndex(3).foregroundColor, UIColor::redColor());
    EXPECT_FALSE(text.attributesAtIndex(4).foregroundColor);
    // Index 2 is the second half of the clef's surrogate pair; the link covers both halves.
    EXPECT_EQ(text.linkAtIndex(2), "https://example.org");
    // Runs come in the order the attributes were added, not in text order, and count bytes where
    // the ranges counted UTF-16 units. Text without attributes has no run.
    auto runs = text.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 6u);  // bytes: é (2) + clef (4)
    EXPECT_EQ(runs[0].length, 1u);
    EXPECT_EQ(runs[1].start, 2u);
    EXPECT_EQ(runs[1].length, 4u);
    text.addAttributes(red, {99, 1});  // past the end: nothing
    EXPECT_EQ(text.runs().size(), 2u);
}

TEST(NSAttributedString, EachRangeKeepsItsOwnAttributesHoweverTheStringWasBuilt) {
    NSTextAttributes red, blue;
    red.foregroundColor = UIColor::redColor();
    blue.foregroundColor = UIColor::blueColor();
    // The same look, set range by range or appended from a piece that numbered its
    // attributes otherwise (blue first), is the same string.
    NSAttributedString whole("abcd");
    whole.addAttributes(red, {0, 2});
    whole.addAttributes(blue, {2, 2});
    NSAttributedString pieces("ab");
    pieces.addAttributes(red, {0, 2});
    NSAttributedString second("cd");
    second.addAttributes(blue, {0, 2});
    // The appended ranges move along by the length already there: blue at {0, 2} in the piece
    // becomes {2, 2} here.
    pieces.appendAttributedString(second);
    EXPECT_EQ(pieces.attributesAtIndex(1).foregroundColor, UIColor::redColor());
    EXPECT_EQ(pieces.attributesAtIndex(3).foregroundColor, UIColor::blueColor());
    EXPECT_TRUE(whole == pieces);
    // Blue now replaces red on the first letter only, which is enough to make the strings differ.
    whole.addAttributes(blue, {0, 1});
    EXPECT_FALSE(whole == pieces);

    // Many links, each on its own letter, more than are ever compared at once, and given in
    // bulk: every letter keeps its own.
    NSAttributedString links(std::string(40, 'x'));
    std::vector<NSRange> evens;
    for (std::size_t i = 0; i < 40; i += 2) {
        NSTextAttributes link;
        // With i even, i % 20 gives ten different links, each used twice: letters 4 and 24 share
        // one. Equal attributes far apart must still resolve correctly.
        link.link = "https://example.org/" + std::to_string(i % 20);
        links.addAttributes(link, {i, 1});
        evens.push_back({i, 1});
    }
    // The bulk form adds the colour to every listed range and keeps the links already set there.
    links.addAttributes(blue, evens);
    for (std::size_t i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(links.linkAtIndex(i), i % 2 ? std::nullopt : std::optional<std::string>("https://example.org/" + std::to_string(i % 20)));
        EXPECT_EQ(links.attributesAtIndex(i).foregroundColor.has_value(), i % 2 == 0);
    }
    // Twenty link runs and twenty colour runs: the two attributes on one letter are not merged
    // into one run.
    EXPECT_EQ(links.runs().size(), 40u);
}

// Points the main bundle at a temporary directory with an images folder, so that a test decides
// which named images exist.
class BundleImages : public ::testing::Test {
protected:
    void SetUp() override {
        saved = NSBundle::mainBundle().resourcePath();
        std::filesystem::create_directories(dir.path() / "images");
        NSBundle::mainBundle().setResourcePath(dir.string());
        // An image cached under the earlier path would otherwise answer for the same name here.
        UIImage::clearCache();
    }
    void TearDown() override {
        // The bundle is shared by the whole process, so later tests need the old path back, and
        // none of the images cached from this directory.
        NSBundle::mainBundle().setResourcePath(saved);
        UIImage::clearCache();
    }
    TemporaryDirectory dir;
    std::string saved;
};

TEST_F(BundleImages, NamedImagesLoadWithScaleAndMissingOnesShowAPlaceholder) {
    UIImage::imageWithColor({0, 1, 0, 1}, {4, 6})->bitmap().writePNG((dir.path() / "images/dot.png").string());
    // The @2x suffix makes these 8x8 pixels an image of 4x4 points at scale 2.
    UIImage::imageWithColor({0, 0, 1, 1}, {8, 8})->bitmap().writePNG((dir.path() / "images/big@2x.png").string());
    auto dot = UIImage::imageNamed("dot");
    EXPECT_EQ(dot->size(), (CGSize{4, 6}));
    EXPECT_EQ(UIImage::imageNamed("dot.png"), UIImage::imageNamed("dot.png"));  // cached
    auto big = UIImage::imageNamed("big");
    EXPECT_EQ(big->scale(), 2);
    EXPECT_EQ(big->size(), (CGSize{4, 4}));
    // Lookup by name never comes back empty here: a missing image is a magenta placeholder, while
    // loading by file path below returns nothing.
    auto missing = UIImage::imageNamed("nowhere");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isPlaceholder());
    EXPECT_EQ(missing->bitmap().pixel(2, 2), (RGBA8{255, 0, 255, 255}));
    EXPECT_FALSE(UIImage::imageWithContentsOfFile((dir.path() / "images/nowhere.png").string()));
    // Encoding and decoding again must keep the pixels exactly, which PNG allows because it is
    // lossless.
    auto png = UIImagePNGRepresentation(dot);
    ASSERT_TRUE(png);
    EXPECT_EQ(UIImage::imageWithData(*png)->bitmap().pixel(1, 1), (RGBA8{0, 255, 0, 255}));
}

TEST(UIImage, ResizableImagesKeepTheirCapsAndStretchTheMiddle) {
    // 9x9: a red frame of 3 pixels around a blue middle.
    UIGraphicsBeginImageContextWithOptions({9, 9}, false, 1);
    CGContext* c = UIGraphicsGetCurrentContext();
    c->setFillColor({1, 0, 0, 1});
    c->fillRect(CGRectMake(0, 0, 9, 9));
    c->setFillColor({0, 0, 1, 1});
    c->fillRect(CGRectMake(3, 3, 3, 3));
    // The insets mark 3 pixels on each side as caps, leaving the blue 3x3 middle as the only part
    // that stretches both ways.
    auto frame = UIGraphicsGetImageFromCurrentImageContext()->resizableImageWithCapInsets({3, 3, 3, 3});
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);

    UIGraphicsBeginImageContextWithOptions({60, 30}, true, 1);
    // Across 60 pixels the caps keep columns 0 to 2 and 57 to 59, and the middle fills the 54
    // between.
    frame->drawInRect(CGRectMake(0, 0, 60, 30));
    auto drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    const Bitmap& b = drawn->bitmap();
    EXPECT_EQ(b.pixel(1, 15), (RGBA8{255, 0, 0, 255}));   // the left cap, 3 wide
    EXPECT_EQ(b.pixel(4, 15), (RGBA8{0, 0, 255, 255}));   // the middle starts right after it
    EXPECT_EQ(b.pixel(55, 15), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(b.pixel(58, 15), (RGBA8{255, 0, 0, 255}));  // the right cap
    EXPECT_EQ(b.pixel(30, 28), (RGBA8{255, 0, 0, 255}));  // the bottom cap
}

TEST(UIImage, CapsWiderThanTheImageShrinkToItInsteadOfReadingPastItsPixels) {
    // 8x44 as the bars' background is, with caps of 10 on every side: left, red; right, blue.
    UIGraphicsBeginImageContextWithOptions({8, 44}, false, 2);
    CGContext* c = UIGraphicsGetCurrentContext();
    c->setFillColor({1, 0, 0, 1});
    c->fillRect(CGRectMake(0, 0, 4, 44));
    c->setFillColor({0, 0, 1, 1});
    c->fillRect(CGRectMake(4, 0, 4, 44));
    // The caps ask for 20 points across an image only 8 wide, so they have to shrink to fit.
    auto bar = UIGraphicsGetImageFromCurrentImageContext()->resizableImageWithCapInsets({10, 10, 10, 10});
    UIGraphicsEndImageContext();

    UIGraphicsBeginImageContextWithOptions({1024, 44}, true, 1);
    bar->drawInRect(CGRectMake(0, 0, 1024, 44));
    auto drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    const Bitmap& b = drawn->bitmap();
    EXPECT_EQ(b.pixel(1, 22), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(b.pixel(1022, 22), (RGBA8{0, 0, 255, 255}));
    // Row 1 lies in the top cap, so the corner is checked as well as the side.
    EXPECT_EQ(b.pixel(1022, 1), (RGBA8{0, 0, 255, 255}));
    // The middle stretches the pixel between the caps: red and blue filtered together.
    EXPECT_GT(b.pixel(512, 22).r, 50);
    EXPECT_GT(b.pixel(512, 22).b, 50);

    // A part asked for past the bitmap's edge draws what lies inside it, where it lies.
    UIGraphicsBeginImageContextWithOptions({40, 10}, true, 1);
    // The source rectangle is in bitmap pixels. At scale 2 the bitmap is 16x88, so starting at -8
    // puts it in columns 8 to 23 of the result: red up to 15, blue from 16.
    UIGraphicsGetCurrentContext()->drawBitmap(bar->bitmap(), CGRectMake(-8, 0, 40, 88), CGRectMake(0, 0, 40, 10));
    auto part = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    const RGBA8 outside = part->bitmap().pixel(2, 5);  // left of the bitmap: nothing drawn
    EXPECT_NE(outside, (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(part->bitmap().pixel(10, 5), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(part->bitmap().pixel(22, 5), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(part->bitmap().pixel(30, 5), outside);
}

TEST(UIImage, ImageContextsBlendAndScale) {
    UIGraphicsBeginImageContextWithOptions({10, 10}, false, 2);
    CGContext* c = UIGraphicsGetCurrentContext();
    c->setFillColor({1, 1, 0, 1});
    c->fillRect(CGRectMake(0, 0, 10, 10));
    auto cyan = UIImage::imageWithColor({0, 1, 1, 1}, {10, 10});
    // Five points are ten pixels at scale 2, so only the left half is multiplied.
    cyan->drawInRect(CGRectMake(0, 0, 5, 10), CGBlendMode::Multiply, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), (CGSize{10, 10}));
    EXPECT_EQ(image->bitmap().width(), 20);
    EXPECT_EQ(image->bitmap().pixel(2, 10), (RGBA8{0, 255, 0, 255}));   // yellow x cyan
    EXPECT_EQ(image->bitmap().pixel(15, 10), (RGBA8{255, 255, 0, 255}));
    auto bytes = image->bitmap().rgbaBytes();
    // Four bytes a pixel with no padding between rows, 1600 in all.
    EXPECT_EQ(bytes.size(), 20u * 20 * 4);
    EXPECT_EQ(bytes[0], 0);  // R of the first pixel: green
    EXPECT_EQ(bytes[1], 255);
}

}  // namespace
