#pragma once

// The current device, from its profile: idiom, model, names, system version and the
// orientation. Rotating posts the orientation notifications and lays the key window out
// again at the new screen size.

#include <string>

#include "platform/ui/DeviceProfile.h"

// Posted on the default notification center when the device turns.
inline constexpr const char* UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

// How the device is held. The first four are the interface orientations' numbers; lying flat
// (face up or down) says nothing about how the screen is laid out.
enum class UIDeviceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, FaceUp = 5, FaceDown = 6 };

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

    // How the device is held: the interface orientation's number after a rotation, or a flat
    // position. Laying the device flat posts the device notification only; the screen stays.
    UIDeviceOrientation orientation() const { return deviceOrientation_; }
    void setDeviceOrientation(UIDeviceOrientation orientation);
    // Observers ask for the device notifications and say when they are done; the calls nest.
    // The notifications are posted either way: the count is what the platform would keep.
    void beginGeneratingDeviceOrientationNotifications() { ++generating_; }
    void endGeneratingDeviceOrientationNotifications() { if (generating_ > 0) --generating_; }
    bool isGeneratingDeviceOrientationNotifications() const { return generating_ > 0; }

    // The safe-area insets of a full-screen window in the current orientation: the
    // hardware's, with the status bar's height at the top when that is more.
    UIEdgeInsets safeAreaInsets() const;

private:
    UIDevice();
    void resizeWindows();

    DeviceProfile profile_;
    UIInterfaceOrientation orientation_;
    UIDeviceOrientation deviceOrientation_;
    int generating_ = 0;
};

// The platform's Foundation version number of the current device's system.
double NSFoundationVersionNumber();
