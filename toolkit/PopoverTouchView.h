#pragma once

// A full-screen, transparent catcher under a popover or popup: a touch that lands on it
// itself (outside the box) runs the outside block. The inside block runs from hit testing
// when the hit is any other view (the box or its content).

#include <functional>

#include "platform/ui/UIView.h"

// What popovers and simple popups share: the fade in and out, and the touch view, the popup's
// own view and its controller's view following the window's size.
inline constexpr double PopoverFadeDuration = 0.2;
inline constexpr unsigned PopoverFlexibleSize = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

class PopoverTouchView : public UIView {
public:
    using Block = std::function<void()>;
    explicit PopoverTouchView(CGRect frame = CGRectZero) : UIView(frame) {}

    std::string className() const override { return "PopoverTouchView"; }
    void setTouchedOutsideBlock(Block block) { outsideBlock_ = std::move(block); }
    void setTouchedInsideBlock(Block block) { insideBlock_ = std::move(block); }

    UIView* hitTest(CGPoint point, UIEvent* event) override;
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    Block outsideBlock_;
    Block insideBlock_;
};
