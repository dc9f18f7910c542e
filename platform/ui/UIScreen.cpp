/*
 * Reads size and scale from the current device's profile on each call, caching neither.
 */
#include "platform/ui/UIScreen.h"

#include "platform/ui/UIDevice.h"

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}

CGRect UIScreen::bounds() const {
    const DeviceProfile& p = UIDevice::currentDevice().profile();
    CGSize s = p.portraitSize;
    // A 320 by 480 portrait size becomes 480 by 320.
    if (UIInterfaceOrientationIsLandscape(UIDevice::currentDevice().interfaceOrientation())) std::swap(s.width, s.height);
    return {{0, 0}, s};
}

double UIScreen::scale() const { return UIDevice::currentDevice().profile().scale; }
