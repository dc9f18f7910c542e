// The gradient button's colour rules and what they decide about its title.

#include <gtest/gtest.h>

#include "toolkit/GradientButton.h"
#include "toolkit/ImageButton.h"

namespace {

// The coloured cases agree with a plain average of the channels: (0.9, 0.9, 0.7) gives 2.5 / 3 =
// 0.83 and is light, while (1, 1, 0.4) gives 2.4 / 3 = 0.8, exactly the limit, and is not.
TEST(GradientButton, LightnessIsStrictlyAboveEightTenthsAndPicksTheTitleColours) {
    struct Case {
        UIColor color;
        bool light;
    };
    const std::vector<Case> cases{
        {UIColor::colorWithWhite(0.8, 1), false},
        {UIColor::colorWithWhite(0.81, 1), true},
        {UIColor::colorWithRed(0.9, 0.9, 0.7, 1), true},
        {UIColor::colorWithRed(1, 1, 0.4, 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GradientButton::isLightColor(c.color), c.light) << c.color.description();
        auto button = std::make_shared<GradientButton>();
        button->setColor(c.color);
        EXPECT_EQ(button->titleColorForState(UIControlStateNormal), c.light ? UIColor::blackColor() : UIColor::whiteColor());
        // The alpha is the float 0.6 widened to double, about 0.60000002, which is not the same
        // number as the double 0.6.
        EXPECT_EQ(button->titleLabel()->shadowColor(),
                  (c.light ? UIColor::whiteColor() : UIColor::blackColor()).colorWithAlphaComponent(double(0.6f)));
    }
}

TEST(GradientButton, ShadesStayInRangeKeepAlphaAndUnknownTypesFallBack) {
    double r, g, b, a;
    // White has no room left to lighten, so the channel must stop at 1 rather than reach 1.12, and
    // the half alpha must pass through.
    GradientButton::lightenColor(UIColor::colorWithWhite(1, 0.5), 0.12f).getRed(&r, &g, &b, &a);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(a, 0.5);
    GradientButton::darkenColor(UIColor::colorWithRed(0, 0, 0, 0.3), 0.06f).getRed(&r, &g, &b, &a);
    EXPECT_EQ(r + g + b, 0);
    EXPECT_EQ(a, 0.3);
    auto one = std::make_shared<GradientButton>(), seven = std::make_shared<GradientButton>(),
         negative = std::make_shared<GradientButton>();
    // Types 7 and -1 both end up with the colour of type 1, so an out-of-range type still gives a
    // usable button.
    one->setType(1);
    seven->setType(7);
    negative->setType(-1);
    EXPECT_EQ(seven->color(), one->color());
    EXPECT_EQ(negative->color(), one->color());
    EXPECT_EQ(one->gradientBottom(), one->color());
    EXPECT_EQ(one->gradientTop(), GradientButton::lightenColor(one->color(), 0.12f));
}

TEST(ImageButton, TheItemAndItsButtonCarryTheTagAndTheButtonRunsTheAction) {
    int taps = 0;
    // The action captures the local counter by reference; sending the event runs it before the
    // call returns.
    ImageButtonPtr item = ImageButton::initWithColorImage("no-such-image", [&](UIControl&) { ++taps; }, 42);
    EXPECT_EQ(item->tag(), 42);
    ASSERT_NE(item->button(), nullptr);
    EXPECT_EQ(item->button()->tag(), 42);
    EXPECT_EQ(item->customView(), item->button());
    item->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(item->topbar());
}

}  // namespace
