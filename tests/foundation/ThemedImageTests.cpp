// Icons follow the image theme: a themed file wins, then a plain one, else a master is
// tinted; and the pixel operations underneath keep sizes, alpha and bounds.

#include <filesystem>

#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/UIImage+Themed.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIGraphics.h"
#include "tests/foundation/StoreHome.h"

namespace {

// The colour a tinted master takes under the default image theme; the same bytes as the 0,
// 144/255, 223/255 colours built in the tests below.
const RGBA8 kBlue{0, 144, 223, 255};
const RGBA8 kWhite{255, 255, 255, 255};
const RGBA8 kBlack{0, 0, 0, 255};
const RGBA8 kClear{0, 0, 0, 0};

// A bundle of its own: images/ holds exactly the pictures a case writes.
class ThemedImageTest : public StoreHome {
protected:
    // The base goes first because scratch() comes from it, and the resource path is saved before
    // it is replaced so that TearDown can put it back.
    void SetUp() override {
        StoreHome::SetUp();
        savedResources_ = NSBundle::mainBundle().resourcePath();
        bundle_ = scratch() + "/bundle";
        std::filesystem::create_directories(bundle_ + "/images");
        NSBundle::mainBundle().setResourcePath(bundle_);
        // Pictures cached under the same names by an earlier test would otherwise be served
        // instead of the files written here.
        UIImage::clearCache();
        Preferences::registerDefaults();
    }
    // Undoes SetUp in reverse; the cache is emptied again so that pictures of this bundle do not
    // reach later tests in the process.
    void TearDown() override {
        NSBundle::mainBundle().setResourcePath(savedResources_);
        UIImage::clearCache();
        StoreHome::TearDown();
    }

    // Rows of pixels, top to bottom.
    static Bitmap bitmapOf(const std::vector<std::vector<RGBA8>>& rows) {
        // The width is taken from the first row, so there must be at least one row and all rows
        // must be equally long; a shorter one would leave fewer than width * height * 4 bytes for
        // fromRGBA to read.
        const int height = int(rows.size()), width = int(rows.front().size());
        std::vector<std::uint8_t> bytes;
        for (const auto& row : rows)
            for (const RGBA8& p : row) bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
        return Bitmap::fromRGBA(width, height, bytes.data());
    }
    // The name is pasted into the path unchecked, which the "../secret/key" case below relies on.
    // A failed ASSERT_TRUE marks the test as failed but returns from this helper only, so the
    // calling test runs on.
    void write(const std::string& name, const std::vector<std::vector<RGBA8>>& rows) {
        ASSERT_TRUE(bitmapOf(rows).writePNG(bundle_ + "/images/" + name + ".png"));
    }
    void writeSolid(const std::string& name, RGBA8 colour, int width = 2, int height = 2) {
        write(name, std::vector<std::vector<RGBA8>>(std::size_t(height), std::vector<RGBA8>(std::size_t(width), colour)));
    }
    static UIImagePtr imageOf(const std::vector<std::vector<RGBA8>>& rows, double scale = 1) {
        return std::make_shared<UIImage>(bitmapOf(rows), scale);
    }

    std::string bundle_;

private:
    std::string savedResources_;
};

TEST_F(ThemedImageTest, AThemedFileWinsThenAPlainOneElseATintedMaster) {
    // Green is no theme colour, so finding it unchanged shows that the file was used as it is; a
    // blue picture could not be told from a tinted one.
    writeSolid("metrodisclosureBlue", {0, 200, 0, 255});
    writeSolid("metrodisclosureBlack", kBlack);
    writeSolid("refresh", {200, 0, 0, 255});
    writeSolid("refreshBlack", kBlack);
    // A size of 3 x 3, unlike the other pictures here, shows that the fallback was chosen.
    writeSolid("unknownBlack", kBlack, 3, 3);

    EXPECT_EQ(themedimageNamed("metrodisclosure")->bitmap().pixel(0, 0), (RGBA8{0, 200, 0, 255})) << "themed file, untinted";
    EXPECT_EQ(themedimageNamed("refresh")->bitmap().pixel(1, 1), (RGBA8{200, 0, 0, 255})) << "plain file, untinted";
    UIImagePtr unknown = themedimageNamed("nothing");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->size(), (CGSize{3, 3})) << "the fallback master";
    EXPECT_EQ(unknown->bitmap().pixel(2, 2), kBlue);

    // The Preferences object is a temporary, yet the next lookup sees the new theme: the value
    // lives in the shared store and not in the object.
    Preferences().setImagetheme(Value("Red"));
    EXPECT_EQ(themedimageNamed("metrodisclosure")->bitmap().pixel(0, 0), (RGBA8{220, 39, 22, 255}))
        << "no metrodisclosureRed: the black master in the red theme colour";
}

TEST_F(ThemedImageTest, TintingPaintsDarkPixelsAndLeavesWhiteAndClearAlone) {
    const RGBA8 grey{128, 128, 128, 255};
    // One column for each kind of pixel, in two equal rows, so x alone selects the case in the
    // checks below.
    write("gearBlack", {{kBlack, kWhite, kClear, grey}, {kBlack, kWhite, kClear, grey}});
    UIImagePtr gear = themedimageNamed1("gear", UIColor::colorWithRed(0, 144 / 255.0, 223 / 255.0, 1));
    ASSERT_TRUE(gear);
    // A reference into the picture, valid while gear is alive.
    const Bitmap& pixels = gear->bitmap();
    EXPECT_EQ(pixels.pixel(0, 1), kBlue);
    EXPECT_EQ(pixels.pixel(1, 1), kWhite);
    EXPECT_EQ(pixels.pixel(2, 1).a, 0);
    // Grey lets the colour through in part: between the grey and the blue.
    const RGBA8 mixed = pixels.pixel(3, 0);
    // Black would become red 0 and the grey has red 128, so a mix lies below 128. Green moves from
    // 128 towards 144 and blue from 128 towards 223, so those two are checked from the other side.
    EXPECT_LT(mixed.r, 128);
    EXPECT_GT(mixed.b, 128);
    EXPECT_GT(mixed.g, 128);
    EXPECT_LT(mixed.g, 144);
}

TEST_F(ThemedImageTest, MastersAreLookedForInOrderAndNoneGivesNothing) {
    // There is no alertBlack, so the search has to go on to the Red master; the uneven 3 x 5 size
    // shows which file was found.
    writeSolid("alertRed", {255, 0, 0, 255}, 3, 5);
    EXPECT_EQ(themedimageNamed1("alert", UIColor::blueColor())->size(), (CGSize{3, 5}));
    EXPECT_EQ(themedimageNamed1("missing", UIColor::blueColor()), nullptr) << "no unknownBlack in this bundle";

    writeSolid("bg_navbarBlue", kBlue);
    writeSolid("bg_navbar", kWhite);
    EXPECT_EQ(barthemedimageNamed("bg_navbar")->bitmap().pixel(0, 0), kBlue);
    // No bg_navbarOrange exists, so the plain file is used, and used as it is: the pixel stays
    // white.
    Preferences().setBartheme(Value("Orange"));
    EXPECT_EQ(barthemedimageNamed("bg_navbar")->bitmap().pixel(0, 0), kWhite);
    EXPECT_EQ(barthemedimageNamed("bg_toolbar"), nullptr);

    // A theme name from a hand-edited preferences file never reaches outside the folder.
    std::filesystem::create_directories(bundle_ + "/secret");
    // The picture really exists, next to images/ and not in it, so the false below means the path
    // was refused and not that the file was absent.
    writeSolid("../secret/key", kBlack);
    Preferences().setImagetheme(Value("/../secret/key"));
    EXPECT_FALSE(bundleHasImageNamed("../secret/key"));
    EXPECT_EQ(themedimageNamed("icon"), nullptr);
}

TEST_F(ThemedImageTest, SilhouettesKeepAlphaSizeAndScale) {
    const UIColor green = UIColor::colorWithRed(0, 1, 0, 1);
    // Two by two pixels at scale 2 measure 1 x 1 points. size() counts points while pixel() counts
    // pixels, so pixel (1, 1) is still inside.
    UIImagePtr clear = maskUIImage(imageOf({{kClear, kClear}, {kClear, kClear}}, 2), green);
    EXPECT_EQ(clear->scale(), 2);
    EXPECT_EQ(clear->size(), (CGSize{1, 1}));
    EXPECT_EQ(clear->bitmap().pixel(1, 1).a, 0);
    // Unlike tinting, a silhouette recolours white as well: the colour of a pixel is ignored and
    // its alpha is kept. The half-clear pixel may be off by one through rounding.
    UIImagePtr solid = maskUIImage(imageOf({{kBlack, kWhite}, {kBlue, {9, 9, 9, 128}}}), green);
    EXPECT_EQ(solid->bitmap().pixel(0, 0), (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(solid->bitmap().pixel(1, 0), (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(solid->bitmap().pixel(0, 1), (RGBA8{0, 255, 0, 255}));
    EXPECT_NEAR(solid->bitmap().pixel(1, 1).a, 128, 1);
}

// Half the tolerance counts on either side of the colour. Tolerance 10 reaches from 139 to 149, so
// 149 and 139 go while 150 and 138 stay; tolerance 12 reaches from 138 to 150 and takes them all.
// Red and blue match exactly in the whole row, so green alone decides.
TEST_F(ThemedImageTest, ReplaceColorRemovesPixelsWithinTheBandsBoundsIncluded) {
    // One pixel per distance from the colour's green byte (144).
    const std::vector<int> greens = {144, 145, 149, 150, 139, 138};
    std::vector<RGBA8> row;
    for (int g : greens) row.push_back({0, std::uint8_t(g), 223, 255});
    const UIImagePtr image = imageOf({row});
    const UIColor blue = UIColor::colorWithRed(0, 144 / 255.0, 223 / 255.0, 1);
    struct Case {
        float tolerance;
        std::vector<bool> removed;
    };
    const Case cases[] = {
        {0, {true, false, false, false, false, false}},
        {2, {true, true, false, false, false, false}},
        {10, {true, true, true, false, true, false}},
        {12, {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        // The same picture is used for all tolerances, so replaceColor must return a new one and
        // leave its input alone.
        UIImagePtr result = replaceColor(blue, image, c.tolerance);
        for (std::size_t i = 0; i < greens.size(); ++i)
            EXPECT_EQ(result->bitmap().pixel(int(i), 0).a == 0, c.removed[i])
                << "tolerance " << c.tolerance << ", green " << greens[i];
    }
    // A grey colour counts as red = green = blue; a pattern colour has nothing to compare.
    UIImagePtr greys = imageOf({{{128, 128, 128, 255}, {128, 128, 130, 255}}});
    EXPECT_EQ(replaceColor(UIColor::colorWithWhite(128 / 255.0, 1), greys, 0)->bitmap().pixel(0, 0).a, 0);
    // Blue is 130 instead of 128, and with tolerance 0 one differing channel is enough to keep the
    // pixel.
    EXPECT_EQ(replaceColor(UIColor::colorWithWhite(128 / 255.0, 1), greys, 0)->bitmap().pixel(1, 0).a, 255);
    // The tolerance of 255 would take in both pixels if there were a colour to compare, so an
    // untouched pixel shows that nothing was compared.
    EXPECT_EQ(replaceColor(UIColor::colorWithPatternImage(greys), greys, 255)->bitmap().pixel(0, 0).a, 255);
}

TEST_F(ThemedImageTest, StretchableCapsKeepTheirPixels) {
    // Column x of a 51 x 27 picture has red 4x, so every column can be told apart.
    std::vector<RGBA8> row;
    // The last column has red 4 * 50 = 200, which still fits in a byte.
    for (int x = 0; x < 51; ++x) row.push_back({std::uint8_t(4 * x), 0, 0, 255});
    const UIImagePtr stretchable =
        resizableImageWithCapInsets2(imageOf(std::vector<std::vector<RGBA8>>(27, row)), UIEdgeInsetsMake(10, 10, 10, 10));
    ASSERT_TRUE(stretchable->isResizable());
    // The canvas is as high as the picture, so the drawing stretches sideways only.
    Bitmap canvas(200, 27);
    CGContext context(canvas);
    stretchable->drawInRect(context, CGRectMake(0, 0, 200, 27));
    for (int x : {0, 5, 9}) EXPECT_EQ(canvas.pixel(x, 13).r, 4 * x) << "left cap column " << x;
    // The right cap keeps its distance from the right edge: column 41 lands at 200 - 51 + 41 = 190
    // and column 50 at 199. The stretched middle between the caps is not checked.
    for (int x : {41, 45, 50}) EXPECT_EQ(canvas.pixel(200 - 51 + x, 13).r, 4 * x) << "right cap column " << x;
}

TEST_F(ThemedImageTest, MaskColorShowsTheColourWhereThePixelsAreInRange) {
    const UIImagePtr image = imageOf({{kWhite, {250, 250, 250, 255}, kBlack}});
    // A low and a high bound for each of red, green and blue. 250 lies within 240 to 255 in all
    // three, black in none. With just one pair, as in the last check, the picture comes back
    // unmasked.
    UIImagePtr masked = maskColor(image, {240, 255, 240, 255, 240, 255}, UIColor::redColor());
    EXPECT_EQ(masked->bitmap().pixel(0, 0), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(masked->bitmap().pixel(1, 0), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(masked->bitmap().pixel(2, 0), kBlack);
    EXPECT_EQ(maskColor(image, {240, 255}, UIColor::redColor())->bitmap().pixel(0, 0), kWhite) << "too few ranges";
}

TEST_F(ThemedImageTest, SolidAndResizedPicturesHaveTheAskedSize) {
    UIImagePtr solid = imageWithColor(UIColor::colorWithRed(0, 144 / 255.0, 223 / 255.0, 1), {51, 27});
    EXPECT_EQ(solid->size(), (CGSize{51, 27}));
    EXPECT_EQ(solid->bitmap().pixel(25, 13), kBlue);
    writeSolid("tile", kBlack, 4, 4);
    UIImagePtr resized = resizeImageNamed("tile", {10, 6});
    EXPECT_EQ(resized->size(), (CGSize{10, 6}));
    // The last column and row of the 10 x 6 result, so the enlarged picture has to fill the whole
    // area.
    EXPECT_EQ(resized->bitmap().pixel(9, 5), kBlack);
    EXPECT_EQ(resizeImageNamed("absent", {10, 6}), nullptr);
}

}  // namespace
