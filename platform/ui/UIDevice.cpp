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

UIDevice::UIDevice() : profile_(*DeviceProfile::named("ipad")), orientation_(profile_.orientation) {}

void UIDevice::setProfile(DeviceProfile profile) {
    profile_ = std::move(profile);
    orientation_ = profile_.orientation;
    resizeWindows();
}

int UIDevice::systemMajorVersion() const { return std::atoi(profile_.systemVersion.c_str()); }

void UIDevice::setOrientation(UIInterfaceOrientation orientation) {
    if (orientation == orientation_ || orientation == UIInterfaceOrientation::Unknown) return;
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillChangeStatusBarOrientationNotification);
    orientation_ = orientation;
    resizeWindows();
    NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidChangeStatusBarOrientationNotification);
}

UIEdgeInsets UIDevice::safeAreaInsets() const {
    UIEdgeInsets insets = UIInterfaceOrientationIsLandscape(orientation_) ? profile_.landscapeSafeArea : profile_.portraitSafeArea;
    insets.top = std::max(insets.top, UIApplication::sharedApplication().statusBarHeight());
    return insets;
}

void UIDevice::resizeWindows() {
    CGRect bounds = UIScreen::mainScreen().bounds();
    for (const auto& window : UIApplication::sharedApplication().windows()) window->setFrame(bounds);
}

double NSFoundationVersionNumber() { return UIDevice::currentDevice().profile().foundationVersionNumber; }
