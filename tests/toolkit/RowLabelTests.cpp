// A grid cell shows the first line of its value, marks with an ellipsis whatever it cuts,
// keeps its text off the cell's edges and never draws into the next column.

#include <gtest/gtest.h>

#include "platform/graphics/TextLayout.h"
#include "tests/support/ui/UIDriver.h"
#include "toolkit/RowLabel.h"

namespace {

constexpr double cellX = 100, cellY = 100, cellWidth = 120, cellHeight = 30;

class RowLabelTest : public testing::Test {
protected:
    // The cell in black on white at (cellX, cellY), with a white neighbour to its right.
    std::shared_ptr<RowLabel> cell(const std::string& text) {
        auto label = std::make_shared<RowLabel>(CGRectMake(cellX, cellY, cellWidth, cellHeight));
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextColor(UIColor::blackColor());
        label->setBackgroundColor(UIColor::whiteColor());
        label->setText(text);
        driver.window().setBackgroundColor(UIColor::whiteColor());
        driver.window().addSubview(label);
        return label;
    }
    // Whether any pixel of the columns [from, to) of the cell's row has ink. One picture of the
    // window serves every pixel: drawing it per pixel made this the slowest test of all.
    bool inked(double from, double to) {
        const Bitmap shot = driver.render();
        for (double x = from; x < to; x += 1)
            for (double y = cellY; y < cellY + cellHeight; y += 1)
                if (shot.pixel(int(x), int(y)).r < 128) return true;
        return false;
    }
    static double widthOf(const std::string& text) {
        TextStyle style;
        style.font = UIFont::systemFontOfSize(14).description();
        return TextLayout::size(text, style).width;
    }

    UIDriver driver{"ipad"};
};

TEST_F(RowLabelTest, ALaterLineIsCutWithAnEllipsisAfterTheFirst) {
    for (const char* text : {"carriage\r\nreturn", "carriage\nreturn", "carriage\rreturn"}) {
        SCOPED_TRACE(text);
        auto label = cell(text);
        const double start = cellX + RowLabel::horizontalPadding;
        EXPECT_TRUE(inked(start, start + widthOf("carriage")));
        // The ellipsis stands where the first line ends.
        EXPECT_TRUE(inked(start + widthOf("carriage") + 1, start + widthOf("carriage\u2026")));
        EXPECT_EQ(label->text(), text) << "the value itself is kept";
        driver.snap("row-label-lines.png");
        label->removeFromSuperview();
    }
    // One line with trailing line breaks loses nothing worth a mark.
    auto plain = cell("carriage\n");
    const double start = cellX + RowLabel::horizontalPadding;
    EXPECT_FALSE(inked(start + widthOf("carriage") + 1, cellX + cellWidth));
}

TEST_F(RowLabelTest, TheTextKeepsOffTheEdgesAndOutOfTheNextColumn) {
    cell("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    driver.snap("row-label-long.png");
    EXPECT_FALSE(inked(cellX, cellX + RowLabel::horizontalPadding)) << "padding on the left";
    EXPECT_TRUE(inked(cellX + RowLabel::horizontalPadding, cellX + 20));
    EXPECT_FALSE(inked(cellX + cellWidth - RowLabel::horizontalPadding + 1, cellX + cellWidth)) << "padding on the right";
    EXPECT_FALSE(inked(cellX + cellWidth, cellX + cellWidth + 60)) << "nothing in the next column";
}

}  // namespace
