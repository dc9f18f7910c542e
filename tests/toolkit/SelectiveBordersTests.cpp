// Borders on chosen edges, drawn by every view's own layer, and the two frame operations.

#include <gtest/gtest.h>

#include "platform/ui/UIGraphics.h"
#include "tests/toolkit/DrawTesting.h"
#include "toolkit/SelectiveBordersLayer.h"
#include "toolkit/UIView+SelectiveBorders.h"

namespace {

using Line = BorderShapeLayer::Line;

SelectiveBordersLayer& bordersOf(UIView& view) {
    auto* layer = dynamic_cast<SelectiveBordersLayer*>(view.layer());
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a reference.
    EXPECT_NE(layer, nullptr) << "a plain view is backed by the bordered layer";
    return *layer;
}

TEST(SelectiveBorders, APlainViewHasTheDefaultsAndDrawsNothingUntilTheFlagIsSet) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 40, 40));
    // 15 is 1 + 2 + 4 + 8, the bits for left, right, top and bottom, so the default names all four
    // edges.
    EXPECT_EQ(selectiveBorderFlag(*view), 15u);
    EXPECT_EQ(selectiveBordersWidth(*view), 0);
    EXPECT_EQ(selectiveBordersColor(*view), UIColor::blackColor());
    setSelectiveBordersWidth(*view, 4);
    setSelectiveBordersColor(*view, UIColor::redColor());
    // Width and colour are only remembered so far; setting the flag is what creates the border
    // layer.
    EXPECT_EQ(bordersOf(*view).borderLayer(), nullptr);
    // Pixel (1, 20) would lie within a 4-point left border.
    EXPECT_EQ(draw(*view).pixel(1, 20), (RGBA8{255, 255, 255, 255})) << "no border before the flag is set";
}

TEST(SelectiveBorders, EachFlagStrokesItsEdgeHalfAWidthInside) {
    struct Case {
        unsigned flag;
        std::vector<Line> lines;
    };
    // A 200 x 100 view with width 5: the lines sit 2.5 inside the edges, in the order left,
    // right, top, bottom.
    const std::vector<Case> cases{
        {15, {{{2.5, 0}, {2.5, 100}}, {{197.5, 0}, {197.5, 100}}, {{0, 2.5}, {200, 2.5}}, {{0, 97.5}, {200, 97.5}}}},
        {1 | 8, {{{2.5, 0}, {2.5, 100}}, {{0, 97.5}, {200, 97.5}}}},
        {2 | 4, {{{197.5, 0}, {197.5, 100}}, {{0, 2.5}, {200, 2.5}}}},
        {0, {}},
    };
    for (const Case& c : cases) {
        auto view = std::make_shared<UIView>(CGRectMake(0, 0, 200, 100));
        setSelectiveBordersWidth(*view, 5);
        setSelectiveBorderFlag(*view, c.flag);
        // Must stop the test when it fails, as the next line dereferences the layer. Even flag 0
        // creates the layer, with an empty path.
        ASSERT_NE(bordersOf(*view).borderLayer(), nullptr);
        EXPECT_EQ(bordersOf(*view).borderLayer()->path(), c.lines) << "flag " << c.flag;
    }
}

TEST(SelectiveBorders, LeftAndBottomFlagsDrawExactlyThoseTwoLines) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 30));
    view->setBackgroundColor(UIColor::whiteColor());
    setSelectiveBordersColor(*view, UIColor::redColor());
    setSelectiveBordersWidth(*view, 2);
    setSelectiveBorderFlag(*view, 1 | 8);
    const Bitmap b = draw(*view);
    const RGBA8 red{255, 0, 0, 255}, white{255, 255, 255, 255};
    // The line is centred on x = 1 and 2 wide, so it covers columns 0 and 1 and leaves column 2 to
    // the background.
    EXPECT_EQ(b.pixel(0, 10), red);
    EXPECT_EQ(b.pixel(1, 10), red);
    EXPECT_EQ(b.pixel(2, 10), white);
    // In a view 30 high the bottom line is centred on y = 29 and covers rows 28 and 29.
    EXPECT_EQ(b.pixel(50, 29), red);
    EXPECT_EQ(b.pixel(50, 28), red);
    EXPECT_EQ(b.pixel(50, 27), white);
    EXPECT_EQ(b.pixel(99, 10), white) << "no right edge";
    EXPECT_EQ(b.pixel(50, 0), white) << "no top edge";
}

TEST(SelectiveBorders, TheLinesFollowAResizeAndStayStraightWithACornerRadius) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 30));
    setSelectiveBordersWidth(*view, 2);
    setSelectiveBorderFlag(*view, 8);
    // Half the width inside the bottom edge: 30 - 1 = 29.
    EXPECT_EQ(bordersOf(*view).borderLayer()->path(), (std::vector<Line>{{{0, 29}, {100, 29}}}));
    // Only the frame changes here and no border setter is called, so the new path has to come from
    // the layout pass.
    view->setFrame(CGRectMake(0, 0, 60, 50));
    view->layer()->setCornerRadius(12);
    draw(*view);  // layout happens as the layer draws
    // 50 - 1 = 49, and the line still runs from 0 to the full width of 60: the radius of 12 does
    // not shorten it.
    EXPECT_EQ(bordersOf(*view).borderLayer()->path(), (std::vector<Line>{{{0, 49}, {60, 49}}}));
    // Colour and width set after the flag reach the line too.
    setSelectiveBordersColor(*view, UIColor::blueColor());
    setSelectiveBordersWidth(*view, 3);
    EXPECT_EQ(bordersOf(*view).borderLayer()->strokeColor(), UIColor::blueColor());
    EXPECT_EQ(bordersOf(*view).borderLayer()->lineWidth(), 3);
}

TEST(SelectiveBorders, FrameOperationsMoveAndStretchOnlyWhatTheySay) {
    auto view = std::make_shared<UIView>(CGRectMake(5, 50, 80, 30));
    // The argument is added to the origin's y, 50 - 10 = 40, and a negative one moves the view up.
    moveByHeight(*view, -10);
    EXPECT_EQ(view->frame(), CGRectMake(5, 40, 80, 30));
    // Also a difference and not a new height: 30 + 20 = 50, growing downwards from a fixed origin.
    changeHeight(*view, 20);
    EXPECT_EQ(view->frame(), CGRectMake(5, 40, 80, 50));
}

}  // namespace
