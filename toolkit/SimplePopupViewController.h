#pragma once

// Shows another controller's view in a plain box (no arrow, no title strip) at a point over
// the whole screen, optionally with a 5-point frame and a shadow. Like the popover it adds
// its own full-screen view to the first subview of the application's first window, over a
// touch catcher that closes it on an outside touch unless auto-close is off, and fades in
// and out in 0.2 s.

#include <memory>

#include "toolkit/ScreenCoverController.h"

class SimplePopupViewController;
using SimplePopupViewControllerPtr = std::shared_ptr<SimplePopupViewController>;

class SimplePopoverControllerDelegate {
public:
    virtual ~SimplePopoverControllerDelegate() = default;
    // After the popup has been removed.
    virtual void SimplePopoverControllerDidDismissPopover(SimplePopupViewController& popup) {}
};

class SimplePopupViewController : public ScreenCoverController {
public:
    static SimplePopupViewControllerPtr initWithViewController(const UIViewControllerPtr& controller, CGSize contentSize,
                                                               bool withBorder = false);

    std::string className() const override { return "SimplePopupViewController"; }

    // The box's top-left corner in the parent view; (0, 0) centres the box.
    void presentPopoverFromPoint(CGPoint point);

    void setupView() override;
    void addDoneButton();

    UIView* contentView() const { return contentView_.get(); }
    bool disableAutoClose() const { return disableAutoClose_; }
    void setDisableAutoClose(bool disable) { disableAutoClose_ = disable; }
    std::weak_ptr<SimplePopoverControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<SimplePopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    SimplePopupViewController() = default;
    bool closesOnOutsideTouch() const override { return !disableAutoClose_; }
    void didDismiss() override;

    UIViewPtr contentView_;
    bool disableAutoClose_ = false;
    bool laidOut_ = false;
    std::weak_ptr<SimplePopoverControllerDelegate> delegate_;
};
