/*
 * Draws whole screens into bitmaps and checks them by reading single pixels or counting dark ones,
 * and checks how a label picks its font size. The drawing tests build a controller tree, make it
 * the driver's root, render it and then look at places worked out from the layout. Points serve
 * directly as pixel positions. Changes to a screen already set up are settled before it is
 * rendered, or the picture could show the old layout.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// How many pixels of a rectangle are dark (text) against a light background.
int darkPixels(const Bitmap& shot, CGRect area) {
    // The right and bottom edges are left out, so neighbouring areas share no pixel. All three
    // channels must be below 100: the bars' blue (51, 102, 204) is not counted, nor are the paler
    // edges of smoothed glyphs.
    int count = 0;
    for (int y = int(area.origin.y); y < int(CGRectGetMaxY(area)); ++y)
        for (int x = int(area.origin.x); x < int(CGRectGetMaxX(area)); ++x)
            if (RGBA8 p = shot.pixel(x, y); p.r < 100 && p.g < 100 && p.b < 100) ++count;
    return count;
}

TEST(Render, ABridgesScreenDrawsItsBarsTitleAndLabel) {
    for (const char* device : {"ipad", "iphone-notch"}) {
        UIDriver driver(device);
        auto screen = std::make_shared<UIViewController>();
        screen->setTitle("Bridges");
        auto nav = std::make_shared<UINavigationController>(screen);
        // As bytes this is 51, 102, 204, since 0.2, 0.4 and 0.8 are taken times 255. The bar is
        // made opaque next so that nothing behind it mixes into the colour compared below.
        nav->navigationBar()->setBarTintColor(UIColor::colorWithRed(0.2, 0.4, 0.8, 1));
        nav->navigationBar()->setTranslucent(false);
        nav->navigationBar()->setTitleTextAttributes({UIColor::whiteColor(), UIFont::boldSystemFontOfSize(20), {}, false});
        screen->setToolbarItems({UIBarButtonItem::initWithTitle("Add", UIBarButtonItemStyle::Plain, {}),
                                 UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, {}),
                                 UIBarButtonItem::initWithTitle("Refresh", UIBarButtonItemStyle::Plain, {})});
        nav->setToolbarHidden(false);
        auto label = std::make_shared<UILabel>(CGRectMake(20, 40, 300, 40));
        label->setText("No saved bridges yet");
        label->setFont(UIFont::systemFontOfSize(20));
        screen->view()->addSubview(label);
        driver.setRoot(nav);

        Bitmap shot = driver.render();
        std::string path = driver.snap(std::string("bridges-") + device + ".png");
        // A size above 1000 bytes stands for a picture really written. This form of file_size
        // throws if the file does not exist, which fails the test as well.
        EXPECT_TRUE(std::filesystem::file_size(path) > 1000);
        double top = std::string(device) == "ipad" ? 20 : 44;  // status bar, or the notch
        double height = shot.height();
        // The bar colour reaches up behind the status bar; the title is white on it.
        EXPECT_EQ(shot.pixel(5, 2), (RGBA8{51, 102, 204, 255}));
        EXPECT_EQ(shot.pixel(5, int(top) + 20), (RGBA8{51, 102, 204, 255}));
        int white = 0;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = int(top); y < int(top) + 44; ++y)
                if (shot.pixel(x, y) == RGBA8{255, 255, 255, 255}) ++white;
        // Only pure white within the bar's 44 rows was counted. The bar itself is blue, so such
        // pixels can come only from the title, and its smoothed edges do not add to the number.
        EXPECT_GT(white, 100) << "title glyphs";
        // White content with the label's dark text at its place.
        EXPECT_EQ(shot.pixel(shot.width() - 20, int(top) + 44 + 200), (RGBA8{255, 255, 255, 255}));
        // The label's y of 40 counts from below the navigation bar, so on the pad its text is
        // looked for from 20 + 44 + 40 = 104 and on the notched phone from 128.
        EXPECT_GT(darkPixels(shot, CGRectMake(20, top + 44 + 40, 300, 40)), 150);
        // Starts 10 points below the label's end, at 90 against 80, so a label drawn too low or
        // too tall shows up here.
        EXPECT_EQ(darkPixels(shot, CGRectMake(20, top + 44 + 90, 300, 40)), 0);
        // The toolbar: light grey, its two titles in the tint colour.
        double bottomInset = std::string(device) == "ipad" ? 0 : 34;
        // The flexible space pushes the two titles to the ends, which leaves the middle of the
        // toolbar bare. The row is 10 points above the bottom on the pad and 44 above it on the
        // phone.
        RGBA8 bar = shot.pixel(shot.width() / 2, int(height - bottomInset - 10));
        // 0.97 * 255 is 247.35, not a whole number, hence the tolerance of 1. Equal red and blue
        // then show that the bar has no tint.
        EXPECT_NEAR(bar.r, 0.97 * 255, 1);
        EXPECT_EQ(bar.r, bar.b);
        EXPECT_TRUE(driver.viewWithText("Add"));
        EXPECT_TRUE(driver.viewWithText("Refresh"));
    }
}

TEST(Render, OnANotchedPhoneInLandscapeTheBarsReachTheEdgesAndTheContentStaysInTheSafeArea) {
    UIDriver driver("iphone-notch");
    auto first = std::make_shared<UIViewController>();
    first->setTitle("Bridges");
    auto screen = std::make_shared<UIViewController>();
    screen->setTitle("Home");
    screen->view()->setBackgroundColor(UIColor::colorWithRed(0.9, 0.9, 0.8, 1));
    auto nav = std::make_shared<UINavigationController>(first);
    // The second screen is pushed to give the bar a back button, which carries the first screen's
    // title and is looked up below as "Bridges".
    nav->pushViewController(screen, false);
    const UIColor barColour = UIColor::colorWithRed(0.2, 0.4, 0.8, 1);
    nav->navigationBar()->setBarTintColor(barColour);
    nav->navigationBar()->setTranslucent(false);
    nav->toolbar()->setBarTintColor(barColour);
    auto add = UIBarButtonItem::initWithTitle("Add", UIBarButtonItemStyle::Plain, {});
    screen->setToolbarItems({add});
    nav->setToolbarHidden(false);
    auto field = std::make_shared<UILabel>(CGRectMake(0, 0, 200, 30));
    field->setText("Search");
    screen->view()->addSubview(field);
    driver.setRoot(nav);
    // The turn comes after the root is set, so the bars have to be laid out again for the new
    // width. The device is shared, which is why the test turns it back at the end.
    UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeLeft);
    driver.settle();

    Bitmap shot = driver.render();
    driver.snap("notch-landscape.png");
    const RGBA8 bar{51, 102, 204, 255};
    // Beside the notch, at both ends of each bar, the bars' colour: no white corner.
    for (int x : {5, shot.width() - 5}) {
        // Row 20 runs through the navigation bar and the row 30 above the bottom through the
        // toolbar. Five points in from either side lies within the 44-point strips.
        EXPECT_EQ(shot.pixel(x, 20), bar) << "navigation bar at " << x;
        EXPECT_EQ(shot.pixel(x, shot.height() - 30), bar) << "toolbar at " << x;
    }
    // The screen keeps out of the notch's strips, which show its background.
    const CGRect content = screen->view()->convertRectToView(screen->view()->bounds(), nullptr);
    EXPECT_EQ(content.origin.x, 44);
    // A strip of 44 points is kept free on both sides, not only beside the notch: 812 - 88 = 724.
    EXPECT_EQ(content.size.width, 812 - 88);
    // 0.9 * 255 = 229.5 is rounded up to 230, and 0.8 * 255 is 204. At x 20 the pixel is outside
    // the content's frame, yet it must have the screen's colour.
    EXPECT_EQ(shot.pixel(20, 150), (RGBA8{230, 230, 204, 255}));
    // The bars' items stand in the safe area too.
    UIView* back = driver.viewWithText("Bridges");
    ASSERT_TRUE(back);
    EXPECT_GE(back->convertRectToView(back->bounds(), nullptr).origin.x, 44);
    UIView* addButton = driver.viewWithText("Add");
    ASSERT_TRUE(addButton);
    EXPECT_GE(addButton->convertRectToView(addButton->bounds(), nullptr).origin.x, 44);
    UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
}

TEST(Render, ALabelShrinksToItsWidthDownToItsMinimumScale) {
    UIDriver driver;
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 30));
    label->setText("A rather long caption");
    label->setFont(UIFont::systemFontOfSize(20));
    // Shrinking is off until asked for, so the font's own size is drawn even though the caption is
    // too long.
    EXPECT_EQ(label->drawnFontSize(), 20);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.25);
    double shrunk = label->drawnFontSize();
    EXPECT_LT(shrunk, 20);
    // The floor is the font's size times the scale: 20 * 0.25 = 5.
    EXPECT_GE(shrunk, 5);
    // Measures the caption afresh at the chosen size, to prove that it fits the label's 100 points
    // and did not merely get smaller.
    EXPECT_LE(UIFont::systemFontOfSize(shrunk).sizeOfString("A rather long caption").width, 100);
    label->setMinimumScaleFactor(0.9);
    EXPECT_EQ(label->drawnFontSize(), 18);  // stops at the minimum and truncates instead
    // Zero lifts the limit on lines, so the text can wrap instead of shrinking.
    label->setNumberOfLines(0);
    EXPECT_EQ(label->drawnFontSize(), 20);  // only one-line labels shrink
    // The height of 0 sets no limit here: the caption wraps within 100 points at the full size of
    // 20 and needs more than the label's present 30.
    CGSize fit = label->sizeThatFits({100, 0});
    EXPECT_LE(fit.width, 100);
    EXPECT_GT(fit.height, 30);
}

// A one-line label that wraps shows the words that fit its line; one that clips runs its line
// to the edge and cuts it there.
TEST(Render, AOneLineLabelShowsTheWordsThatFitOrClipsAtItsEdge) {
    struct Case {
        const char* what;
        NSLineBreakMode mode;
        bool inkAtTheEdge;
    };
    // On a single line, wrapping by character is expected to look like wrapping by word: the line
    // ends after "Production" and no part of the next word is drawn.
    const Case cases[] = {
        {"word wrapping", NSLineBreakMode::ByWordWrapping, false},
        {"character wrapping", NSLineBreakMode::ByCharWrapping, false},
        {"clipping", NSLineBreakMode::ByClipping, true},
    };
    UIDriver driver;
    auto root = std::make_shared<UIViewController>();
    driver.setRoot(root);
    root->view()->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(20, 100, 150, 30));
    label->setText("Production Database Server");
    label->setFont(UIFont::systemFontOfSize(17));
    root->view()->addSubview(label);
    // Must use the label's own font and size, since this width divides the label into the part
    // that holds the first word and the part after it.
    const double firstWord = UIFont::systemFontOfSize(17).sizeOfString("Production").width;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        label->setLineBreakMode(c.mode);
        driver.settle();
        Bitmap shot = driver.render();
        EXPECT_GT(darkPixels(shot, CGRectMake(20, 100, firstWord, 30)), 50);
        // Covers the room from 6 points after the first word to x 166, 4 short of the label's edge
        // at 170. Up to 20 dark pixels still count as empty. Comparing the result with the flag
        // checks both outcomes in one line.
        EXPECT_EQ(darkPixels(shot, CGRectMake(20 + firstWord + 6, 100, 150 - firstWord - 10, 30)) > 20, c.inkAtTheEdge);
        // The label's last 10 points, from 160 to 170. Clipped text must run right up to the edge,
        // so a line that merely reached past the first word would not be enough.
        EXPECT_EQ(darkPixels(shot, CGRectMake(160, 100, 10, 30)) > 0, c.inkAtTheEdge);
    }
}

}  // namespace
