#pragma once

// The bundle's launch screen, shown while the application launches (until its delegate has
// finished launching): a window of the background colour that Info.json's "UILaunchScreen"
// names ("UIColorName", "#RRGGBB"; white without one) with the bundle's display name in the
// middle, white on a dark colour and black on a light one.

#include <memory>

class UIWindow;

class LaunchScreen {
public:
    LaunchScreen() = delete;
    static std::shared_ptr<UIWindow> makeWindow();
};
