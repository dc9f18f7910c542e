// A disabled button dims its image as it dims its title, unless it has an image of its own for
// the disabled state: the web browser's back and forward arrows stayed bright when there was
// nowhere to go.

#include <gtest/gtest.h>

#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIToolbar.h"
#include "tests/support/ui/UIDriver.h"

namespace {

UIImagePtr solid(const CGColor& color, double side) {
    UIGraphicsBeginImageContextWithOptions({side, side}, false, 1);
    UIGraphicsGetCurrentContext()->setFillColor(color);
    UIRectFill(CGRectMake(0, 0, side, side));
    UIImagePtr image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST(ButtonImage, ADisabledButtonDimsItsImageUnlessItHasOneForThatState) {
    UIDriver driver("ipad");
    driver.window().setBackgroundColor(UIColor::blackColor());
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(100, 100, 40, 40));
    button->setImage(solid({1, 1, 1, 1}, 20), UIControlStateNormal);
    driver.window().addSubview(button);
    EXPECT_EQ(driver.pixelAt(120, 120).r, 255);

    button->setEnabled(false);
    const int dimmed = driver.pixelAt(120, 120).r;
    EXPECT_LT(dimmed, 160);
    EXPECT_GT(dimmed, 40) << "dimmed, not gone";

    button->setEnabled(true);
    EXPECT_EQ(driver.pixelAt(120, 120).r, 255);

    // Its own disabled image is shown as it is.
    button->setImage(solid({0, 1, 0, 1}, 20), UIControlStateDisabled);
    button->setEnabled(false);
    EXPECT_EQ(driver.pixelAt(120, 120), (RGBA8{0, 255, 0, 255}));
}

TEST(ButtonImage, ADisabledBarItemDrawsItsTemplateImageDimmed) {
    UIDriver driver("ipad");
    auto bar = std::make_shared<UIToolbar>(CGRectMake(0, 100, 400, 44));
    bar->setBarTintColor(UIColor::blackColor());
    auto arrow = UIBarButtonItem::initWithImage(
        solid({0, 0, 0, 1}, 20)->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate), UIBarButtonItemStyle::Plain,
        [](UIBarButtonItem&) {});
    arrow->setTintColor(UIColor::whiteColor());
    bar->setItems({arrow});
    driver.window().addSubview(bar);
    driver.settle();
    UIView* view = arrow->view();
    ASSERT_TRUE(view);
    const CGRect frame = view->convertRectToView(view->bounds(), nullptr);
    const double x = CGRectGetMidX(frame), y = CGRectGetMidY(frame);
    EXPECT_EQ(driver.pixelAt(x, y).r, 255);

    arrow->setEnabled(false);
    driver.settle();
    EXPECT_LT(driver.pixelAt(x, y).r, 160);
    driver.snap("bar-item-disabled.png");
}

}  // namespace
