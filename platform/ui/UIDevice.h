#pragma once

// The current device, from its profile: idiom, model, names, system version and the
// orientation. Rotating posts the orientation notifications and lays the key window out
// again at the new screen size.

#include <string>

#include "platform/ui/DeviceProfile.h"

// Posted on the default notification center when the device turns.
inline constexpr const char* UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

class UIDevice {
public:
    static UIDevice& currentDevice();

    const DeviceProfile& profile() const { return profile_; }
    // Switches the device (tests, start-up): screen, orientation and window sizes follow.
    void setProfile(DeviceProfile profile);

    UIUserInterfaceIdiom userInterfaceIdiom() const { return profile_.idiom; }
    const std::string& model() const { return profile_.model; }
    const std::string& name() const { return profile_.deviceName; }
    const std::string& systemName() const { return profile_.systemName; }
    const std::string& systemVersion() const { return profile_.systemVersion; }
    bool isMultitaskingSupported() const { return profile_.multitaskingSupported; }
    // The major system version, for the platform's availability test ("iOS 11 or later").
    int systemMajorVersion() const;

    UIInterfaceOrientation interfaceOrientation() const { return orientation_; }
    // Rotates: the status bar follows, the will-change, device and did-change notifications
    // are posted, and the windows take the new screen bounds.
    void setOrientation(UIInterfaceOrientation orientation);

    // The safe-area insets of a full-screen window in the current orientation: the
    // hardware's, with the status bar's height at the top when that is more.
    UIEdgeInsets safeAreaInsets() const;

private:
    UIDevice();
    void resizeWindows();

    DeviceProfile profile_;
    UIInterfaceOrientation orientation_;
};

// The platform's Foundation version number of the current device's system.
double NSFoundationVersionNumber();
