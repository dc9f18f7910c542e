/*
 * Answers questions about the device from its profile and idiom, from the shared application's
 * status bar orientation and from the main screen. The orientation and bounds answers do not
 * depend on the device passed in.
 */
#include "foundation/UIDevice+Hardware.h"

#include <array>
#include <string_view>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"

std::string platform(const UIDevice& device) { return device.profile().platform; }

bool hasRetinaDisplay(const UIDevice& device) {
    static constexpr std::array<std::string_view, 6> without = {"iPhone1,1", "iPhone1,2", "iPhone2,1",
                                                                 "iPod1,1",   "iPod2,1",   "iPod3,1"};
    std::string id = platform(device);
    // Whole identifiers are compared, so one outside the list, an unknown model included, counts
    // as retina.
    for (std::string_view old : without)
        if (id == old) return false;
    return true;
}

bool hasMultitasking(const UIDevice& device) { return device.isMultitaskingSupported(); }

bool hasCamera(const UIDevice&) { return false; }

bool isiPhone(const UIDevice& device) { return device.userInterfaceIdiom() == UIUserInterfaceIdiom::Phone; }

bool isIPad(const UIDevice& device) { return device.userInterfaceIdiom() == UIUserInterfaceIdiom::Pad; }

bool isPortrait(const UIDevice&) {
    int orientation = int(UIApplication::sharedApplication().statusBarOrientation());
    return orientation == 1 || orientation == 2;
}

CGRect getScreenBoundsForCurrentOrientation(const UIDevice& device) {
    return getScreenBoundsForOrientation(device, int(UIApplication::sharedApplication().statusBarOrientation()));
}

CGRect getScreenBoundsForOrientation(const UIDevice&, int orientation) {
    CGRect bounds = UIScreen::mainScreen().bounds();
    // At version 1047.25 with orientation 3, bounds of 768 by 1024 become 1024 by 768. Later
    // versions already turn the bounds, and a swap would turn them back.
    if ((orientation == 3 || orientation == 4) && NSFoundationVersionNumber() <= 1047.25)
        std::swap(bounds.size.width, bounds.size.height);
    return bounds;
}
