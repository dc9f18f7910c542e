// A toolbar's background image covers the bar colour; an empty image leaves only the view's
// background colour showing.

#include <gtest/gtest.h>

#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIToolbar.h"
#include "tests/support/ui/UIDriver.h"

namespace {

UIImagePtr solid(const CGColor& color) {
    UIGraphicsBeginImageContextWithOptions({4, 4}, false, 1);
    UIGraphicsGetCurrentContext()->setFillColor(color);
    UIRectFill(CGRectMake(0, 0, 4, 4));
    UIImagePtr image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST(ToolbarImage, BackgroundImageReplacesTheBarColour) {
    UIDriver driver("ipad");
    auto bar = std::make_shared<UIToolbar>(CGRectMake(0, 100, 400, 44));
    bar->setBarTintColor(UIColor::colorWithRed(0, 0, 1, 1));
    driver.window().addSubview(bar);
    EXPECT_EQ(driver.pixelAt(200, 122), (RGBA8{0, 0, 255, 255}));

    bar->setBackgroundImage(solid({1, 0, 0, 1}));
    EXPECT_EQ(driver.pixelAt(200, 122), (RGBA8{255, 0, 0, 255}));

    // The flat idiom: an empty image and the view's own background colour.
    bar->setBackgroundImage(std::make_shared<UIImage>(Bitmap(0, 0)));
    bar->setBackgroundColor(UIColor::colorWithRed(0, 1, 0, 1));
    EXPECT_EQ(driver.pixelAt(200, 122), (RGBA8{0, 255, 0, 255}));

    bar->setBackgroundImage(nullptr);
    EXPECT_EQ(driver.pixelAt(200, 122), (RGBA8{0, 0, 255, 255}));
}

}  // namespace
