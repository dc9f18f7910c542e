#pragma once

// What the popover and the simple popup share: a clear view over the whole screen, laid on
// the first subview of the application's first window, with a touch catcher that closes the
// box on an outside touch; the fade in and out; laying the box out again when the device
// turns; and the content controller's appearance as the box comes and goes. Subclasses place
// and draw the box itself (setupView) and say who hears of the dismissal.

#include <functional>
#include <memory>

#include "foundation/OrietnationViewController.h"
#include "platform/ui/UIWindow.h"
#include "toolkit/PopoverTouchView.h"

class ScreenCoverController : public OrietnationViewController {
public:
    std::string className() const override { return "ScreenCoverController"; }

    void dismissPopoverAnimated(bool animated, std::function<void()> completion = {});
    void dismissPopover();

    // Lays the cover over the parent view and the box inside it.
    virtual void setupView() = 0;
    double parentWidth() const;
    double parentHeight() const;

    PopoverTouchView* touchView() const { return touchView_.get(); }
    UIViewController* viewController() const { return viewController_.get(); }
    UIView* parentView() const { return parentView_.get(); }
    UIWindow* window() const { return window_.get(); }
    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size) { contentSize_ = size; }

    void orientationChanged() override;

protected:
    // Makes the loaded view a clear cover with the touch catcher filling it.
    void coverScreen();
    // Puts the cover on the first window's first subview and fades it in to alpha. Without a
    // window there is nowhere to show it: the box is dismissed and the answer is false.
    bool showCover(double alpha);
    // The turned screen is laid out and the box is about to be placed again: a subclass may
    // take a new point or size for it first.
    virtual void screenTurned() {}
    // An outside touch closes the box when this says so.
    virtual bool closesOnOutsideTouch() const = 0;
    // The cover has left the screen.
    virtual void didDismiss() = 0;

    UIViewControllerPtr viewController_;
    std::shared_ptr<PopoverTouchView> touchView_;
    UIViewPtr parentView_;
    UIWindowPtr window_;
    CGPoint origin_{0, 0};
    CGSize contentSize_{0, 0};
};
