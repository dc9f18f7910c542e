#pragma once

// The screen tests of the toolkit: a fresh home and application delegate (ScreenHome), delays
// run twenty times faster, and one UI driver at a time, dropped with whatever still animates.

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/ui/UIViewAnimation.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/ui/UIDriver.h"

class ToolkitScreenTest : public ScreenHome {
protected:
    void SetUp() override {
        ScreenHome::SetUp();
        TimeScale::setFactor(0.05);
    }
    void TearDown() override {
        UIViewAnimation::finishAll();
        driver.reset();
        TimeScale::setFactor(1);
        ScreenHome::TearDown();
    }
    // A fresh application on the device, with the theme the start-up would make.
    void startDriver(const std::string& device) {
        driver.reset();  // one application at a time
        driver = std::make_unique<UIDriver>(device);
        installTheme();
    }

    std::unique_ptr<UIDriver> driver;
};
