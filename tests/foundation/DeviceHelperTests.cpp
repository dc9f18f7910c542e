/*
 * Checks what DeviceHelper and the UIDevice functions report about device model, notch, system
 * version, screen bounds and hardware. The answers come from process-wide objects, so each test
 * first builds a Device, which installs a made-up profile and a key window and puts the defaults
 * back when it is destroyed. Tests then read the helpers directly, or change a copy of the profile
 * and set it again to move to another version or model. Expected values sit in tables, one row per
 * simulated device.
 */
#include <gtest/gtest.h>

#include "foundation/DeviceHelper.h"
#include "foundation/UIDevice+Hardware.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIWindow.h"

namespace {

// A device with a key window the size of its screen.
class Device {
public:
    // The size is given upright whatever the orientation is. The profile is set before the window
    // is created, so that the window is built for this screen.
    Device(UIUserInterfaceIdiom idiom, CGSize portrait, UIInterfaceOrientation orientation, double notchTop = 0,
           std::string system = "12.4") {
        UIApplication::sharedApplication().reset();
        // Copies the named profile, so the changes below don't reach the stored one.
        DeviceProfile p = *DeviceProfile::named(idiom == UIUserInterfaceIdiom::Pad ? "ipad" : "iphone");
        p.portraitSize = portrait;
        p.orientation = orientation;
        p.portraitSafeArea = {notchTop, 0, 0, 0};
        p.systemVersion = system;
        UIDevice::currentDevice().setProfile(p);
        window_ = std::make_shared<UIWindow>();
        window_->makeKeyAndVisible();
    }
    // The application and the device are shared by the whole process; closing the window and going
    // back to the iPad profile keeps this device out of later tests.
    ~Device() {
        window_->close();
        UIApplication::sharedApplication().reset();
        UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
    }

private:
    UIWindowPtr window_;
};

constexpr auto Phone = UIUserInterfaceIdiom::Phone;
constexpr auto Pad = UIUserInterfaceIdiom::Pad;
constexpr auto Portrait = UIInterfaceOrientation::Portrait;
constexpr auto Landscape = UIInterfaceOrientation::LandscapeRight;

TEST(DeviceHelper, ModelTestsAndHeightDifferenceFollowTheScreenHeight) {
    struct Case {
        UIUserInterfaceIdiom idiom;
        CGSize portrait;
        UIInterfaceOrientation orientation;
        bool six, sixPlus, x, x1, xsMax, xsMax1, pro;
        double diff;
    };
    // The difference is the portrait height less 646 on a phone (667 gives 21, 736 gives 90, 812
    // gives 166, 896 gives 250) and less 1024 on a pad (1366 gives 342). It is never negative: 568
    // gives 0, as does every landscape row. The two tests ending in 1 hold in both orientations,
    // while their namesakes without it hold in portrait only.
    const Case cases[] = {
        {Phone, {320, 568}, Portrait, false, false, false, false, false, false, false, 0},
        {Phone, {375, 667}, Portrait, true, false, false, false, false, false, false, 21},
        {Phone, {414, 736}, Portrait, false, true, false, false, false, false, false, 90},
        {Phone, {375, 812}, Portrait, false, false, true, true, false, false, false, 166},
        {Phone, {375, 812}, Landscape, false, false, false, true, false, false, false, 0},
        {Phone, {414, 896}, Portrait, false, false, false, false, true, true, false, 250},
        {Phone, {414, 896}, Landscape, false, false, false, false, false, true, false, 0},
        {Pad, {1024, 1366}, Portrait, false, false, false, false, false, false, true, 342},
        {Pad, {1024, 1366}, Landscape, false, false, false, false, false, false, false, 0},
        {Pad, {768, 1024}, Portrait, false, false, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each row starts from a freshly reset application.
        Device device(c.idiom, c.portrait, c.orientation);
        SCOPED_TRACE(std::to_string(c.portrait.height) + (c.orientation == Portrait ? " portrait" : " landscape"));
        EXPECT_EQ(DeviceHelper::isIPHONE6(), c.six);
        EXPECT_EQ(DeviceHelper::isIPHONE6PLUS(), c.sixPlus);
        EXPECT_EQ(DeviceHelper::isIPHONEX(), c.x);
        EXPECT_EQ(DeviceHelper::isIPHONEX1(), c.x1);
        EXPECT_EQ(DeviceHelper::isIPHONEXSMAX(), c.xsMax);
        EXPECT_EQ(DeviceHelper::isIPHONEXSMAX1(), c.xsMax1);
        EXPECT_EQ(DeviceHelper::isIPADPRO(), c.pro);
        EXPECT_EQ(DeviceHelper::getHeightDiff(), c.diff);
        EXPECT_EQ(DeviceHelper::isIPAD(), c.idiom == Pad);
        EXPECT_EQ(DeviceHelper::isIPHONE(), c.idiom == Phone);
        EXPECT_EQ(DeviceHelper::isPortrait(), c.orientation == Portrait);
        EXPECT_EQ(DeviceHelper::getCurrentOrientation(), int(c.orientation));
    }
}

TEST(DeviceHelper, ANotchIsATopInsetAboveTwentyOnAPhoneFromSystemEleven) {
    struct Case {
        UIUserInterfaceIdiom idiom;
        double top;
        const char* system;
        bool notch;
        CGPoint safe;
    };
    // The third row has the same inset as the second, but before system 11 it counts neither as a
    // notch nor as a safe area. The pad row shows that the two are separate: its inset reaches the
    // safe area, but a pad never has a notch.
    const Case cases[] = {
        {Phone, 0, "12.4", false, {0, 20}},  // the status bar alone: 20
        {Phone, 44, "12.4", true, {0, 44}},
        {Phone, 44, "10.3", false, {0, 0}},
        {Pad, 44, "12.4", false, {0, 44}},
    };
    for (const Case& c : cases) {
        Device device(c.idiom, {375, 812}, Portrait, c.top, c.system);
        EXPECT_EQ(DeviceHelper::isIPHONENOTCH(), c.notch) << c.top << " " << c.system;
        EXPECT_EQ(DeviceHelper::safeArea(), c.safe) << c.top << " " << c.system;
    }
}

TEST(DeviceHelper, VersionsAndScreenBoundsFollowTheFoundationVersion) {
    Device device(Phone, {375, 667}, Landscape);
    UIDevice& d = UIDevice::currentDevice();
    EXPECT_TRUE(DeviceHelper::isIOS7());
    EXPECT_TRUE(DeviceHelper::isIOS8());
    // From system 8 on the screen bounds already follow the orientation, so the function returns
    // them as they are.
    EXPECT_EQ(getScreenBoundsForOrientation(d, 3), CGRectMake(0, 0, 667, 375));  // unchanged since 8
    EXPECT_EQ(DeviceHelper::getScreenSize(), CGRectMake(0, 0, 667, 375));

    DeviceProfile old = d.profile();
    // The comparison for 8 is strict, so this exact value still passes as 7 but not as 8.
    old.foundationVersionNumber = 1047.25;  // iOS 8.0 exactly counts as before 8 here
    d.setProfile(old);
    EXPECT_TRUE(DeviceHelper::isIOS7());
    EXPECT_FALSE(DeviceHelper::isIOS8());
    // For older versions the function swaps width and height for a landscape orientation. The
    // simulated bounds are 667 by 375 already, so 4 turns them into 375 by 667, and 1, a portrait
    // value, leaves them alone.
    EXPECT_EQ(getScreenBoundsForOrientation(d, 4), CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(getScreenBoundsForOrientation(d, 1), CGRectMake(0, 0, 667, 375));
    old.foundationVersionNumber = 993;
    d.setProfile(old);
    EXPECT_FALSE(DeviceHelper::isIOS7());
}

TEST(DeviceHelper, HardwareIdentifiersAndTheActivityIndicator) {
    Device device(Phone, {375, 667}, Portrait);
    UIDevice& d = UIDevice::currentDevice();
    struct Case {
        const char* platform;
        bool retina;
    };
    // The last row guards against matching by prefix: "iPhone1,10" begins with "iPhone1,1" but
    // must not be taken for that older model without a Retina display.
    for (Case c : {Case{"iPhone1,1", false}, Case{"iPod3,1", false}, Case{"iPhone3,1", true}, Case{"iPad7,5", true},
                   Case{"iPhone1,10", true}}) {
        // Changes only the identifier; the phone idiom and the screen stay the same, so the result
        // can depend on nothing else in the profile.
        DeviceProfile p = d.profile();
        p.platform = c.platform;
        d.setProfile(p);
        EXPECT_EQ(platform(d), c.platform);
        EXPECT_EQ(hasRetinaDisplay(d), c.retina) << c.platform;
        EXPECT_FALSE(hasCamera(d));
    }
    EXPECT_TRUE(hasMultitasking(d));
    EXPECT_EQ(DeviceHelper::deviceName(), "Stelvane iPhone");

    UIApplication& app = UIApplication::sharedApplication();
    // Calls to show and hide are counted. After two shows and one hide, touches are still ignored;
    // only the second hide lets them through again and turns the indicator off. Overlapping
    // network requests can so share one indicator.
    DeviceHelper::showNetworkActivityIndicator();
    DeviceHelper::showNetworkActivityIndicator();
    DeviceHelper::hideNetworkActivityIndicator();
    EXPECT_TRUE(app.isIgnoringInteractionEvents());
    DeviceHelper::hideNetworkActivityIndicator();
    EXPECT_FALSE(app.isIgnoringInteractionEvents());
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
}

}  // namespace
