#pragma once

// A screen that hides the navigation bar and shows a bar of its own at its top (the Visual
// Studio workspace's menu bar, Query Studio's tab strip) carries that bar's colour under the
// notch and the status bar, as the navigation bar does on the other screens: put behind the
// bar, this fills the window's whole width from its top edge down to the bar's bottom edge in
// the bar's background colour, so the band above the bar (upright) and the bands beside it
// (sideways, where the screen stands inside the safe area) take that colour. A bar further
// down (the workspace's tab strip, under its menu bar) takes only the bands beside it. It
// follows the bar wherever a layout or a turn puts it, and draws nothing while the bar is
// hidden. Main queue only.

#include <memory>
#include <string>

#include "platform/ui/UIView.h"

class BarUnderlayView : public UIView {
public:
    // Made and put behind every other view of the bar's superview: from the window's top down
    // to the bar's bottom edge, or (beside) over the bar's rows only.
    static std::shared_ptr<BarUnderlayView> addBehind(const UIViewPtr& bar);
    static std::shared_ptr<BarUnderlayView> addBeside(const UIViewPtr& bar);

    std::string className() const override { return "BarUnderlayView"; }
    void drawRect(CGRect rect) override;

private:
    static std::shared_ptr<BarUnderlayView> add(const UIViewPtr& bar, bool fromTop);

    std::weak_ptr<UIView> bar_;
    bool fromTop_ = true;
};
