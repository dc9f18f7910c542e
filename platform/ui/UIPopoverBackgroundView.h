#pragma once

// The backdrop of a popover whose owner names a class of its own for it: it fills the whole
// bubble, arrow included, and draws both. The popover tells it which way the arrow points and
// where the tip sits; it tells the popover how deep its arrow is, how wide at the base, and
// how far in from the body's edges the content goes. A subclass overrides what it draws.

#include <memory>
#include <string>

#include "platform/ui/UIView.h"

// Where the arrow may point (the platform's values).
enum UIPopoverArrowDirection : unsigned {
    UIPopoverArrowDirectionUp = 1,
    UIPopoverArrowDirectionDown = 2,
    UIPopoverArrowDirectionLeft = 4,
    UIPopoverArrowDirectionRight = 8,
    UIPopoverArrowDirectionAny = 15,
    UIPopoverArrowDirectionUnknown = ~0u,
};

class UIPopoverBackgroundView : public UIView {
public:
    std::string className() const override { return "UIPopoverBackgroundView"; }

    UIPopoverArrowDirection arrowDirection() const { return arrowDirection_; }
    void setArrowDirection(UIPopoverArrowDirection direction);
    // From the middle of the arrow's edge to the tip: right or down is positive.
    double arrowOffset() const { return arrowOffset_; }
    void setArrowOffset(double offset);

    // The arrow's depth and the width of its base.
    virtual double arrowHeight() const { return 13; }
    virtual double arrowBase() const { return 26; }
    // From the body's edges (the arrow left out) to the content.
    virtual UIEdgeInsets contentViewInsets() const { return UIEdgeInsetsZero; }

private:
    UIPopoverArrowDirection arrowDirection_ = UIPopoverArrowDirectionUp;
    double arrowOffset_ = 0;
};

using UIPopoverBackgroundViewPtr = std::shared_ptr<UIPopoverBackgroundView>;
