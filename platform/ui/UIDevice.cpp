/*
 * Holds the one current device and carries changes of its profile or orientation through to the
 * windows. A turn of the screen goes through setOrientation, also when it starts as a change in
 * how the device is held, so state, window frames and notifications change in one fixed order.
 * Switching the profile resizes the windows but posts nothing here.
 */
#include "platform/ui/UIDevice.h"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

UIDevice& UIDevice::currentDevice() {
    static UIDevice device;
    return device;
}

// The orientations are read from profile_, so it must stay declared ahead of them.
UIDevice::UIDevice()
    : profile_(*DeviceProfile::named("ipad")),
      orientation_(profile_.orientation),
      deviceOrientation_(UIDeviceOrientation(int(orientation_))) {}

void UIDevice::setProfile(DeviceProfile profile) {
    profile_ = std::move(profile);
    orientation_ = profile_.orientation;
    deviceOrientation_ = UIDeviceOrientation(int(orientation_));
    resizeWindows();
}

// atoi stops at the first character that is not a digit: "11.4" gives 11, and an empty string
// gives 0.
int UIDevice::systemMajorVersion() const { return std::atoi(profile_.systemVersion.c_str()); }

void UIDevice::setOrientation(UIInterfaceOrientation orientation) {
    if (orientation == orientation_ || orientation == UIInterfaceOrientation::Unknown) return;
    // Posted while the old orientation is still in force; the two notifications below go out once
    // the windows have their new frames.
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillChangeStatusBarOrientationNotification);
    orientation_ = orientation;
    deviceOrientation_ = UIDeviceOrientation(int(orientation));
    resizeWindows();
    NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidChangeStatusBarOrientationNotification);
}

void UIDevice::setDeviceOrientation(UIDeviceOrientation orientation) {
    if (orientation == deviceOrientation_) return;
    const int number = int(orientation);
    // A screen orientation turns the screen; the others change only how the device is held.
    if (number >= 1 && number <= 4 && UIInterfaceOrientation(number) != orientation_) {
        setOrientation(UIInterfaceOrientation(number));
        return;
    }
    deviceOrientation_ = orientation;
    NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification);
}

UIEdgeInsets UIDevice::safeAreaInsets() const {
    UIEdgeInsets insets = UIInterfaceOrientationIsLandscape(orientation_) ? profile_.landscapeSafeArea : profile_.portraitSafeArea;
    // Only the top is raised: an inset of 0 under a status bar of 20 becomes 20, while 44 stays
    // 44.
    insets.top = std::max(insets.top, UIApplication::sharedApplication().statusBarHeight());
    return insets;
}

void UIDevice::resizeWindows() {
    CGRect bounds = UIScreen::mainScreen().bounds();
    for (const auto& window : UIApplication::sharedApplication().windows()) window->setFrame(bounds);
}

double NSFoundationVersionNumber() { return UIDevice::currentDevice().profile().foundationVersionNumber; }
