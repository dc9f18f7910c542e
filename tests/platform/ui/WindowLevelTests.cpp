// Windows above the first one: laid over it by level, drawn there and taking the touches
// within them, and gone with the key passed back when they close.

#include <gtest/gtest.h>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "tests/support/ui/UIDriver.h"

namespace {

UIWindowPtr coloured(double level, UIColor colour, CGRect area) {
    auto window = std::make_shared<UIWindow>();
    window->setWindowLevel(level);
    window->setBackgroundColor(UIColor::clearColor());
    auto patch = std::make_shared<UIView>(area);
    patch->setBackgroundColor(colour);
    window->addSubview(patch);
    return window;
}

TEST(WindowLevel, AWindowOfAHigherLevelIsDrawnAndTouchedOverTheFirstAndHandsTheKeyBack) {
    UIDriver driver("iphone");
    auto screen = std::make_shared<UIViewController>();
    auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 375, 667));
    int taps = 0;
    button->addTarget([&](UIControl&) { ++taps; }, UIControlEventTouchUpInside);
    screen->view()->addSubview(button);
    driver.setRoot(screen);

    auto alert = coloured(UIWindowLevelAlert, UIColor::redColor(), CGRectMake(0, 0, 100, 100));
    auto bar = coloured(UIWindowLevelStatusBar, UIColor::blueColor(), CGRectMake(50, 50, 100, 100));
    alert->makeKeyAndVisible();
    bar->makeKeyAndVisible();
    EXPECT_TRUE(bar->isKeyWindow());
    // The status-bar level lies below the alert level, whatever the order they came in.
    EXPECT_EQ(driver.pixelAt(75, 75), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(driver.pixelAt(125, 125), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(alert->frame(), driver.window().bounds());

    // A window takes the touches within it, clear or not; the one below gets them back
    // once it is gone.
    EXPECT_TRUE(driver.tapAt(300, 500));
    EXPECT_EQ(taps, 0);

    bar->close();
    EXPECT_TRUE(alert->isKeyWindow()) << "the newest window left takes the key";
    alert->close();
    EXPECT_TRUE(driver.window().isKeyWindow());
    EXPECT_EQ(UIApplication::sharedApplication().windows().size(), 1u);
    EXPECT_EQ(driver.window().subviews().size(), 1u);
    EXPECT_TRUE(driver.tapAt(300, 500));
    EXPECT_EQ(taps, 1);
}

}  // namespace
