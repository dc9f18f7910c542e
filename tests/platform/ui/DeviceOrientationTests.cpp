// How the device is held: flat positions post the device notification and leave the screen
// as it was; a screen orientation turns the screen as a rotation does.

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"
#include "tests/support/ui/UIDriver.h"

namespace {

TEST(DeviceOrientation, FlatPositionsTellObserversButLeaveTheScreen) {
    UIDriver driver("iphone");
    UIDevice& device = UIDevice::currentDevice();
    ASSERT_EQ(device.orientation(), UIDeviceOrientation::Portrait);
    std::vector<int> heard;
    auto owner = std::make_shared<int>(0);
    NSNotificationCenter::defaultCenter().addObserver<int>(
        owner, UIDeviceOrientationDidChangeNotification, nullptr,
        [&](int&, const NSNotification&) { heard.push_back(int(UIDevice::currentDevice().orientation())); });

    device.setDeviceOrientation(UIDeviceOrientation::FaceUp);
    EXPECT_EQ(UIScreen::mainScreen().bounds().size, (CGSize{375, 667}));
    EXPECT_EQ(UIApplication::sharedApplication().statusBarOrientation(), UIInterfaceOrientation::Portrait);
    device.setDeviceOrientation(UIDeviceOrientation::FaceUp);  // no change, no notification
    device.setDeviceOrientation(UIDeviceOrientation::FaceDown);
    // Held upright again in the screen's own orientation: only the device notification.
    device.setDeviceOrientation(UIDeviceOrientation::Portrait);
    EXPECT_EQ(UIScreen::mainScreen().bounds().size, (CGSize{375, 667}));
    // A landscape position turns the screen.
    device.setDeviceOrientation(UIDeviceOrientation::LandscapeLeft);
    EXPECT_EQ(UIScreen::mainScreen().bounds().size, (CGSize{667, 375}));
    EXPECT_EQ(int(UIApplication::sharedApplication().statusBarOrientation()), 3);
    // A rotation by the interface orientation keeps the device's number in step.
    device.setOrientation(UIInterfaceOrientation::PortraitUpsideDown);
    EXPECT_EQ(heard, (std::vector<int>{5, 6, 1, 3, 2}));
}

TEST(DeviceOrientation, GeneratingCountNestsAndNeverGoesBelowZero) {
    UIDevice& device = UIDevice::currentDevice();
    while (device.isGeneratingDeviceOrientationNotifications()) device.endGeneratingDeviceOrientationNotifications();
    device.endGeneratingDeviceOrientationNotifications();
    device.beginGeneratingDeviceOrientationNotifications();
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    device.beginGeneratingDeviceOrientationNotifications();
    device.endGeneratingDeviceOrientationNotifications();
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    device.endGeneratingDeviceOrientationNotifications();
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
}

}  // namespace
