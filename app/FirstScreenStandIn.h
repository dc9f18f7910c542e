#pragma once

// Stands in for the grid screen that the screen framework will put first: it asks the
// application delegate for "SCREEN_BRIDGE" and, while nothing answers, shows an empty screen
// in the current theme under its navigation bar and toolbar. The screen framework replaces it.

#include <memory>
#include <string>

#include "platform/ui/UIViewController.h"

class ScreenData;

class FirstScreenStandIn : public UIViewController {
public:
    std::string className() const override { return "FirstScreenStandIn"; }

    // The description the delegate answered for "SCREEN_BRIDGE"; nil until a registry exists.
    const std::shared_ptr<ScreenData>& screen() const { return screen_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<ScreenData> screen_;
};
