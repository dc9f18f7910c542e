/*
 * Checks the state an app shares as a whole: the device and its screen, the application object and
 * the appearance defaults. A test first makes a driver, by profile name where the device matters,
 * and then reads or changes the shared objects. Notifications are logged as they arrive, so the
 * tests can check their order and what the window looked like at that moment. Appearance defaults
 * are registered first and take effect when a view reaches the window.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIAppearance.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UIToolbar.h"
#include "tests/support/ui/UIDriver.h"

namespace {

TEST(Device, ProfilesGiveScreensIdiomsAndSafeAreas) {
    struct Case {
        const char* name;
        UIUserInterfaceIdiom idiom;
        CGSize screen;
        UIEdgeInsets safe;
    };
    // Insets run top, left, bottom, right: the notch profile keeps 44 clear above and 34 below,
    // the others 20 above.
    const Case cases[] = {
        {"ipad", UIUserInterfaceIdiom::Pad, {1024, 768}, {20, 0, 0, 0}},
        {"iphone", UIUserInterfaceIdiom::Phone, {375, 667}, {20, 0, 0, 0}},
        {"iphone-notch", UIUserInterfaceIdiom::Phone, {375, 812}, {44, 0, 34, 0}},
    };
    for (const Case& c : cases) {
        // A fresh driver for each profile; the shared device and screen read below then answer for
        // that profile.
        UIDriver driver(c.name);
        EXPECT_EQ(UIDevice::currentDevice().userInterfaceIdiom(), c.idiom) << c.name;
        EXPECT_EQ(UIScreen::mainScreen().bounds().size, c.screen) << c.name;
        EXPECT_EQ(driver.window().bounds().size, c.screen) << c.name;
        EXPECT_EQ(UIDevice::currentDevice().safeAreaInsets(), c.safe) << c.name;
    }
    EXPECT_FALSE(DeviceProfile::named("pager"));
}

TEST(Device, RotatingPostsNotificationsAndResizesTheWindow) {
    UIDriver driver("iphone-notch");
    std::vector<std::string> heard;
    // Its value is unused; the observers last as long as this object does.
    auto owner = std::make_shared<int>(0);
    for (const char* name : {UIApplicationWillChangeStatusBarOrientationNotification, UIDeviceOrientationDidChangeNotification,
                             UIApplicationDidChangeStatusBarOrientationNotification})
        NSNotificationCenter::defaultCenter().addObserver<int>(owner, name, nullptr, [&](int&, const NSNotification& n) {
            // The width is read as the notification arrives, which shows whether the window had
            // turned by then: 375 before, 812 after.
            heard.push_back(n.name + " " + std::to_string(int(driver.window().bounds().size.width)));
        });
    UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(heard, (std::vector<std::string>{"UIApplicationWillChangeStatusBarOrientationNotification 375",
                                               "UIDeviceOrientationDidChangeNotification 812",
                                               "UIApplicationDidChangeStatusBarOrientationNotification 812"}));
    EXPECT_EQ(UIApplication::sharedApplication().statusBarOrientation(), UIInterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(UIScreen::mainScreen().bounds().size, (CGSize{812, 375}));
    // On its side the notch's 44 moves from the top to both left and right, and the bottom needs
    // 21 instead of 34.
    EXPECT_EQ(UIDevice::currentDevice().safeAreaInsets(), (UIEdgeInsets{0, 44, 21, 44}));
    owner.reset();  // observers end with their owner
    // This turn would add three more entries if the observers were still there.
    UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
    EXPECT_EQ(heard.size(), 3u);
}

TEST(Application, RecordsOpenedURLsAndSendsLifeCycleNotifications) {
    UIDriver driver;
    UIApplication& app = UIApplication::sharedApplication();
    EXPECT_TRUE(app.openURL("https://example.org/help"));
    EXPECT_FALSE(app.openURL("cydia://nothing"));
    EXPECT_FALSE(app.canOpenURL("no scheme"));
    app.setOpenableSchemes({"googlechrome"});
    EXPECT_TRUE(app.canOpenURL("googlechrome://example.org"));
    // The list just set decides here: https is not in it, so the answer is no although such an
    // address was opened above.
    EXPECT_FALSE(app.canOpenURL("https://example.org"));
    // Neither the refused address nor the canOpenURL questions are recorded.
    EXPECT_EQ(driver.openedURLs(), (std::vector<std::string>{"https://example.org/help"}));

    int resigned = 0, foreground = 0;
    auto owner = std::make_shared<int>(0);
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver<int>(owner, UIApplicationWillResignActiveNotification, nullptr,
                            [&](int&, const NSNotification&) { ++resigned; });
    center.addObserver<int>(owner, UIApplicationWillEnterForegroundNotification, nullptr,
                            [&](int&, const NSNotification&) { ++foreground; });
    app.triggerWillResignActive();
    app.triggerWillEnterForeground();
    EXPECT_EQ(resigned, 1);
    EXPECT_EQ(foreground, 1);

    app.setStatusBarHidden(true);
    EXPECT_EQ(app.statusBarHeight(), 0);
    EXPECT_EQ(UIDevice::currentDevice().safeAreaInsets().top, 0);
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
}

TEST(Appearance, DefaultsApplyToNewViewsOfTheClassUnlessSetOnTheView) {
    UIDriver driver;
    auto root = std::make_shared<UIViewController>();
    driver.setRoot(root);
    UIAppearance::set<UINavigationBar>("barTintColor", [](UINavigationBar& bar) { bar.setBarTintColor(UIColor::redColor()); });
    // Set on the base class; the navigation bar below takes it up too.
    UIAppearance::set<UIView>("tintColor", [](UIView& v) { v.setTintColor(UIColor::greenColor()); });
    UIAppearance::setWhenContainedIn<UISwitch, UIToolbar>("onTintColor",
                                                          [](UISwitch& s) { s.setOnTintColor(UIColor::blueColor()); });
    auto plain = std::make_shared<UINavigationBar>();
    auto own = std::make_shared<UINavigationBar>();
    own->setBarTintColor(UIColor::yellowColor());
    EXPECT_FALSE(plain->barTintColor());  // not before it reaches a window
    root->view()->addSubview(plain);
    root->view()->addSubview(own);
    EXPECT_EQ(plain->barTintColor(), UIColor::redColor());
    EXPECT_EQ(own->barTintColor(), UIColor::yellowColor());
    EXPECT_EQ(plain->tintColor(), UIColor::greenColor());

    auto loose = std::make_shared<UISwitch>();
    auto toolbar = std::make_shared<UIToolbar>();
    auto inside = std::make_shared<UISwitch>();
    // The switch goes into the toolbar before the toolbar reaches the window, so its container is
    // in place when the defaults are applied.
    toolbar->addSubview(inside);
    root->view()->addSubview(loose);
    root->view()->addSubview(toolbar);
    EXPECT_FALSE(loose->onTintColor());
    EXPECT_EQ(inside->onTintColor(), UIColor::blueColor());
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument. A default bound to a container is kept apart from the plain one, so isSet
    // answers no for the same name.
    EXPECT_TRUE((UIAppearance::isSetWhenContainedIn<UISwitch, UIToolbar>("onTintColor")));
    EXPECT_FALSE(UIAppearance::isSet<UISwitch>("onTintColor"));
}

}  // namespace
