/*
 * Answers layout questions by comparing the device kind, system version and current screen height
 * with fixed numbers. Nothing is cached, so an answer can change when the device turns or the key
 * window changes. Most screen tests go through phoneWithHeight, and getHeightDiff builds on the
 * same height.
 */
#include "foundation/DeviceHelper.h"

#include "foundation/UIDevice+Hardware.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIWindow.h"

namespace {

UIDevice& device() { return UIDevice::currentDevice(); }

double screenHeight() { return getScreenBoundsForCurrentOrientation(device()).size.height; }

// The match is exact and uses the height of the current orientation: a 375 by 812 phone gives 812
// upright and 375 on its side.
bool phoneWithHeight(double height) { return isiPhone(device()) && screenHeight() == height; }

bool systemAtLeast11() { return device().systemMajorVersion() >= 11; }

UIEdgeInsets keyWindowInsets() {
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    return window ? window->safeAreaInsets() : UIEdgeInsetsZero;
}

}  // namespace

bool DeviceHelper::isIPAD() { return isIPad(device()); }
bool DeviceHelper::isIPHONE() { return isiPhone(device()); }
CGRect DeviceHelper::getScreenSize() { return getScreenBoundsForCurrentOrientation(device()); }
bool DeviceHelper::isPortrait() { return ::isPortrait(device()); }
int DeviceHelper::getCurrentOrientation() { return int(UIApplication::sharedApplication().statusBarOrientation()); }
std::string DeviceHelper::deviceName() { return device().name(); }
// A lower bound, not a match: 1100 satisfies this test and isIOS8 alike, while exactly 993 fails
// both.
bool DeviceHelper::isIOS7() { return NSFoundationVersionNumber() > 993; }
bool DeviceHelper::isIOS8() { return NSFoundationVersionNumber() > 1047.25; }
bool DeviceHelper::isIPHONE6() { return phoneWithHeight(667); }
bool DeviceHelper::isIPHONE6PLUS() { return phoneWithHeight(736); }
bool DeviceHelper::isIPHONEX() { return phoneWithHeight(812); }
bool DeviceHelper::isIPHONEX1() { return phoneWithHeight(812) || phoneWithHeight(375); }
bool DeviceHelper::isIPHONEXSMAX() { return isiPhone(device()) && screenHeight() >= 896; }
bool DeviceHelper::isIPHONEXSMAX1() { return phoneWithHeight(896) || phoneWithHeight(414); }
bool DeviceHelper::isIPADPRO() { return isIPad(device()) && screenHeight() == 1366; }

// Without a key window the insets are zero, so the answer is false until there is one.
bool DeviceHelper::isIPHONENOTCH() { return isIPHONE() && systemAtLeast11() && keyWindowInsets().top > 20; }

double DeviceHelper::getHeightDiff() {
    // Needed because 667 itself fails the "> 667" test below. A phone of height 812 gets 812 - 667
    // + 21 = 166, a tablet of 1366 gets 342, and a phone under 667 gets 0.
    if (isIPHONE6()) return 21;
    double h = screenHeight();
    if (isIPAD()) return h > 1024 ? h - 1024 : 0;
    return h > 667 ? h - 667 + 21 : 0;
}

CGPoint DeviceHelper::safeArea() {
    if (!systemAtLeast11()) return {0, 0};
    // The key window is asked afresh for each value.
    double x = float(keyWindowInsets().left);
    double y = float(keyWindowInsets().top);
    return {x, y};
}

void DeviceHelper::showNetworkActivityIndicator() {
    UIApplication& app = UIApplication::sharedApplication();
    app.setNetworkActivityIndicatorVisible(true);
    app.beginIgnoringInteractionEvents();
}

// Pair each call with a show. The indicator is a plain flag but ignored touches are counted, so
// two shows and one hide leave the indicator off and touches still ignored.
void DeviceHelper::hideNetworkActivityIndicator() {
    UIApplication& app = UIApplication::sharedApplication();
    app.setNetworkActivityIndicatorVisible(false);
    app.endIgnoringInteractionEvents();
}
