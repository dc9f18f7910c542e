// Items of a toolbar keep their order and size; spaces give way when the bar is too narrow.

#include <gtest/gtest.h>

#include "platform/ui/UIToolbar.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Seven 40-point buttons, each after a 40-point fixed space, then a flexible space: what the
// screens' tool bars hold.
std::vector<UIViewPtr> fillBar(UIToolbar& bar) {
    std::vector<UIViewPtr> buttons;
    std::vector<UIBarButtonItemPtr> items;
    for (int i = 0; i < 7; ++i) {
        if (i > 0) {
            auto space = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FixedSpace, nullptr);
            space->setWidth(40);
            items.push_back(space);
        }
        auto button = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));
        buttons.push_back(button);
        items.push_back(UIBarButtonItem::initWithCustomView(button));
    }
    items.push_back(UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr));
    bar.setItems(std::move(items));
    bar.layoutIfNeeded();
    return buttons;
}

TEST(ToolbarLayout, SpacesGiveWayOnANarrowBarAndKeepTheirWidthOnAWideOne) {
    UIDriver driver("ipad");
    struct Case {
        double width;
        double firstX;
        double step;  // from one button's left edge to the next
    };
    // Wide: edge 20, then button, gap 20, space 40, gap 20 = 120 a step. Narrow: 7 buttons
    // (280) and the edges (40) leave 80 of the 400 for the 13 gaps (the last one before the
    // flexible space) and 6 spaces, 500 points in all: each shrinks to 80/500 of itself.
    // Narrower still: the buttons touch.
    for (const Case& c : {Case{1024, 20, 120}, Case{400, 20, 40 + 80 * 80.0 / 500}, Case{300, 20, 40}}) {
        SCOPED_TRACE(c.width);
        auto bar = std::make_shared<UIToolbar>(CGRectMake(0, 0, c.width, 44));
        driver.window().addSubview(bar);
        const auto buttons = fillBar(*bar);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_NEAR(buttons[i]->frame().origin.x, c.firstX + double(i) * c.step, 1e-9) << i;
            EXPECT_EQ(buttons[i]->frame().size.width, 40);
        }
        bar->removeFromSuperview();
    }
}

}  // namespace
