// The base view controller: themed when its view loads, told about rotations while it is on
// screen (flat positions ignored), status bar from the preferences and the bar colour.

#include "foundation/OrietnationViewController.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Turns a simulated device and checks how often the base controller reports a change and which
// orientation it then holds. CountingController counts each report before handing it on to the
// base class, so the base behaviour stays in place. The screen sits in a navigation controller
// under a UIDriver, whose name picks the device, and turns go through the shared UIDevice. The
// other tests read the bar colour and the status bar's visibility and text style, which depend on
// the delegate's theme, the preferences and the device.
class CountingController : public OrietnationViewController {
public:
    void orientationChanged() override {
        ++changes;
        OrietnationViewController::orientationChanged();
    }
    int changes = 0;
};

class OrientationControllerTest : public ScreenHome {};

TEST_F(OrientationControllerTest, OnlyScreenOrientationsCountAndOnlyWhileOnScreen) {
    UIDriver driver("iphone");
    auto screen = std::make_shared<CountingController>();
    auto navigation = std::make_shared<UINavigationController>(screen);
    driver.setRoot(navigation);
    driver.settle();
    UIDevice& device = UIDevice::currentDevice();
    // The numbers seen in this test are 1 for portrait, 2 for upside down, 3 for landscape left
    // and 4 for landscape right.
    EXPECT_EQ(screen->orientation(), 1);
    EXPECT_TRUE(screen->isPortrait());

    device.setDeviceOrientation(UIDeviceOrientation::FaceUp);
    device.setDeviceOrientation(UIDeviceOrientation::FaceDown);
    EXPECT_EQ(screen->changes, 0) << "lying flat says nothing about the layout";
    device.setDeviceOrientation(UIDeviceOrientation::PortraitUpsideDown);
    EXPECT_EQ(screen->changes, 1);
    EXPECT_EQ(screen->orientation(), 2);
    EXPECT_TRUE(screen->isPortrait());
    device.setDeviceOrientation(UIDeviceOrientation::LandscapeLeft);
    EXPECT_EQ(screen->changes, 2);
    EXPECT_FALSE(screen->isPortrait());

    // Covered by another screen it hears nothing, and catches up when it shows again: once,
    // before it shows, for the orientation of the screen it comes back to.
    auto cover = std::make_shared<CountingController>();
    navigation->pushViewController(cover, false);
    driver.settle();
    device.setDeviceOrientation(UIDeviceOrientation::Portrait);
    device.setDeviceOrientation(UIDeviceOrientation::FaceUp);
    // The screen stays at 2 while covered. The cover counts 1, for the turn to portrait: neither
    // its own appearance nor lying flat adds to it.
    EXPECT_EQ(screen->changes, 2);
    EXPECT_EQ(cover->changes, 1);
    EXPECT_EQ(screen->orientation(), 3) << "keeps what it last laid out for";
    // The device now reports face up, so the catch-up has to use the last upright or sideways
    // position, portrait, and not the current reading.
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(screen->changes, 3);
    EXPECT_EQ(screen->orientation(), 1) << "lying flat, the device leaves the screen upright";
    // Covered and shown again without a turn in between: the orientation held still fits, so no
    // change is reported.
    navigation->pushViewController(cover, false);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(screen->changes, 3) << "laid out for it already";
    navigation->pushViewController(cover, false);
    device.setDeviceOrientation(UIDeviceOrientation::LandscapeRight);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(screen->changes, 4);
    EXPECT_EQ(screen->orientation(), 4);
    driver.settle();
    device.setDeviceOrientation(UIDeviceOrientation::LandscapeLeft);
    // One turn adds exactly one. A screen that had signed up a second time on coming back would
    // count two here.
    EXPECT_EQ(screen->changes, 5);
    EXPECT_EQ(screen->orientation(), 3);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), unsigned(UIInterfaceOrientationMaskAll));
}

TEST_F(OrientationControllerTest, LoadingTheViewAppliesTheDelegatesTheme) {
    UIDriver driver;
    // Installed before setRoot, because the theme is applied when the view loads.
    const ThemePtr theme = installTheme();
    auto screen = std::make_shared<CountingController>();
    auto navigation = std::make_shared<UINavigationController>(screen);
    driver.setRoot(navigation);
    EXPECT_EQ(screen->currentStyle(), theme);
    EXPECT_EQ(screen->orientation(), 3) << "the iPad starts in landscape";
    // The tint is optional, so its presence is asserted before it is dereferenced below.
    ASSERT_TRUE(navigation->navigationBar()->barTintColor());
    EXPECT_EQ(*navigation->navigationBar()->barTintColor(), theme->toolbarColor());
}

TEST_F(OrientationControllerTest, StatusBarFollowsThePreferenceExceptOnNotchedPhones) {
    struct Case {
        const char* device;
        bool statusbar;
        bool hidden;
    };
    // With the preference off, the bar is hidden on the iPad and the plain iPhone, but the last
    // row expects it to stay on the notched one.
    const Case cases[] = {
        {"ipad", false, true}, {"ipad", true, false}, {"iphone", false, true}, {"iphone-notch", false, false},
    };
    for (const Case& c : cases) {
        // The device is fixed when the driver is made, so each row gets a driver of its own.
        UIDriver driver(c.device);
        Preferences().setStatusbar(c.statusbar);
        auto screen = std::make_shared<CountingController>();
        driver.setRoot(std::make_shared<UINavigationController>(screen));
        EXPECT_EQ(screen->prefersStatusBarHidden(), c.hidden) << c.device << " statusbar " << c.statusbar;
    }
}

TEST_F(OrientationControllerTest, DarkStatusTextOnlyAboveTheSinglePrecisionThreshold) {
    struct Case {
        double white;
        UIStatusBarStyle style;
    };
    // As a float, 0.8 is about 0.8000000119. So 0.80000002 lies above it and gives dark text,
    // while 0.800000005 lies below it and gives light text. The white must stay a double: rounded
    // to float, 0.80000002 would become the threshold itself and no longer be above it.
    const Case cases[] = {
        {1.0, UIStatusBarStyle::Default},
        {0.80000002, UIStatusBarStyle::Default},
        {0.800000005, UIStatusBarStyle::LightContent},  // above the double 0.8, not above the float
        {0.8, UIStatusBarStyle::LightContent},
        {0.0, UIStatusBarStyle::LightContent},
    };
    UIDriver driver;
    const ThemePtr theme = installTheme();
    auto screen = std::make_shared<CountingController>();
    for (const Case& c : cases) {
        // The screen is not made again between rows, so the style has to be worked out from the
        // theme's colour at each call and not kept.
        theme->setToolbarColor(UIColor::colorWithWhite(c.white, 1));
        EXPECT_EQ(screen->preferredStatusBarStyle(), c.style) << c.white;
    }
}

}  // namespace
