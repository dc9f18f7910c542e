#pragma once

// The sign at an end of a menu bar beyond which entries lie: the entry cut there fades into the
// bar's colour, and a chevron points the way the bar slides. Tapped, it slides the bar that way
// (the bar decides how far). Main queue only.

#include <memory>
#include <string>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIControl.h"

class MenuBarMoreHint : public UIControl {
public:
    static constexpr double width = 36;
    enum class Side { Leading, Trailing };

    MenuBarMoreHint(Side side, UIColor barColor, UIColor chevronColor);

    std::string className() const override { return "MenuBarMoreHint"; }
    Side side() const { return side_; }
    void drawRect(CGRect rect) override;

private:
    Side side_;
    UIColor barColor_;
    UIColor chevronColor_;
};
