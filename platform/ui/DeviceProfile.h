#pragma once

// What the program pretends to run on: the device idiom, the screen in points, safe areas,
// model, names and system version. Chosen with --device; tests may make their own.

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"

enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1 };

// The platform's values: 1 portrait, 2 upside down, 3 and 4 the two landscapes.
enum class UIInterfaceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };

inline bool UIInterfaceOrientationIsLandscape(UIInterfaceOrientation o) {
    return o == UIInterfaceOrientation::LandscapeLeft || o == UIInterfaceOrientation::LandscapeRight;
}
inline bool UIInterfaceOrientationIsPortrait(UIInterfaceOrientation o) {
    return o == UIInterfaceOrientation::Portrait || o == UIInterfaceOrientation::PortraitUpsideDown;
}

struct DeviceProfile {
    std::string name;
    UIUserInterfaceIdiom idiom = UIUserInterfaceIdiom::Pad;
    // The screen in portrait, in points.
    CGSize portraitSize{768, 1024};
    double scale = 1;
    // Insets of the hardware (a notch, the home indicator); the status bar comes on top.
    UIEdgeInsets portraitSafeArea;
    UIEdgeInsets landscapeSafeArea;
    UIInterfaceOrientation orientation = UIInterfaceOrientation::LandscapeRight;
    std::string model = "iPad";
    std::string deviceName = "Stelvane iPad";
    std::string systemName = "iOS";
    std::string systemVersion = "12.4";
    // The Foundation version number of that system (iOS 12: 1575.23).
    double foundationVersionNumber = 1575.23;
    // The hardware identifier the kernel would report.
    std::string platform = "iPad7,5";
    bool multitaskingSupported = true;
    // The on-screen keyboard's height, without an accessory view.
    double keyboardHeightPortrait = 264;
    double keyboardHeightLandscape = 352;

    // "ipad" (1024x768 landscape), "iphone" (375x667 portrait), "iphone-notch" (375x812
    // portrait, top safe inset 44); std::nullopt for another name.
    static std::optional<DeviceProfile> named(const std::string& name);
    static std::vector<std::string> names();
};
