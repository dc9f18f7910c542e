#pragma once

// A screen's busy indicator, counted: the first start shows it over the screen's view and
// takes user interaction from the bars of the navigation stack the screen is on; the last end
// gives them back and hides it. An end with nothing started changes nothing. A screen that
// goes while busy gives the bars back. Main queue only.

#include <cstdint>
#include <memory>

#include "toolkit/ProgressHUD.h"

class OrietnationViewController;
class UIViewController;

class ScreenBusyIndicator {
public:
    ScreenBusyIndicator() = default;
    ScreenBusyIndicator(const ScreenBusyIndicator&) = delete;
    ScreenBusyIndicator& operator=(const ScreenBusyIndicator&) = delete;
    ~ScreenBusyIndicator();

    // Shown over the screen's view in its theme's colours.
    void start(OrietnationViewController& screen);
    void end();
    // Ends every outstanding start at once.
    void endAll();

    std::uint64_t count() const { return count_; }
    // The indicator while count is above 0.
    const ProgressHUDPtr& HUD() const { return HUD_; }

private:
    void enableBars(bool enabled);

    ProgressHUDPtr HUD_;
    std::uint64_t count_ = 0;
    // The navigation controller whose bars the indicator holds, until it ends.
    std::weak_ptr<UIViewController> navigation_;
};
