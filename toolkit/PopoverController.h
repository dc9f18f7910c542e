#pragma once

// Shows another controller's view in a bubble whose arrow points at a view or a point. Not
// presented by the platform: it adds its own full-screen view to the first subview of the
// application's first window, over a touch catcher that closes it on an outside touch
// (unless it has a Close button), and fades in and out. Every presentation posts
// "NewPopoverPresented" so that other popovers can tell their delegates.

#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/NSNotificationCenter.h"
#include "toolkit/PopoverView.h"
#include "toolkit/ScreenCoverController.h"

class PopoverController;
using PopoverControllerPtr = std::shared_ptr<PopoverController>;

inline constexpr const char* NewPopoverPresentedNotification = "NewPopoverPresented";

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    // After the popover has been removed.
    virtual void popoverControllerDidDismissPopover(PopoverController& popover) {}
    // Another popover was presented; the delegate decides whether this one goes.
    virtual void presentedNewPopoverController(PopoverController& newPopover, PopoverController& visiblePopover) {}
    // The Close button was tapped, before the popover is dismissed.
    virtual void closebuttonClicked(PopoverController& popover) {}
};

class PopoverController : public ScreenCoverController {
public:
    static PopoverControllerPtr initWithViewController(const UIViewControllerPtr& controller,
                                                       std::weak_ptr<PopoverControllerDelegate> delegate, bool doneButton);
    static PopoverControllerPtr initWithViewController(const UIViewControllerPtr& controller, bool doneButton) {
        return initWithViewController(controller, {}, doneButton);
    }
    ~PopoverController() override;

    std::string className() const override { return "PopoverController"; }

    void presentPopoverFromPoint(CGPoint point);
    void presentPopoverFromView(UIView* view);

    // Where a popover shown from a point goes on the turned screen, and how big it is there.
    struct Placement {
        CGPoint origin;
        CGSize contentSize;
    };
    // Asked on every turn, once the turned screen is laid out, so that the popover stands as if
    // it had been presented there. Without it, when it answers nothing, or with an anchor view
    // (which the bubble follows anyway), a turn keeps the point and the size.
    void setPlacementOnTurn(std::function<std::optional<Placement>()> placement) { placementOnTurn_ = std::move(placement); }

    PopoverView* contentView() const { return contentView_.get(); }
    UIView* fromView() const { return fromView_.get(); }
    CGPoint origin() const { return origin_; }
    unsigned arrowDirection() const { return arrowDirection_; }
    void setArrowDirection(unsigned direction) { arrowDirection_ = direction; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool border() const { return border_; }
    void setBorder(bool border);
    bool doneButton() const { return doneButton_; }
    void setDoneButton(bool done) { doneButton_ = done; }
    bool shadowsHidden() const { return shadowsHidden_; }
    void setShadowsHidden(bool hidden);
    std::weak_ptr<PopoverControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    std::int32_t tint() const { return contentView_->tint(); }
    void setTint(std::int32_t tint);
    const std::string& popoverTitle() const { return contentView_->title(); }
    void setPopoverTitle(std::string title);
    double radius() const { return contentView_->radius(); }
    void setRadius(double radius);
    // The content controller's title changed: the bubble takes it at once.
    void contentTitleChanged();

    CGPoint originFromView(UIView* view) const;
    CGRect bestArrowDirectionAndFrameFromView(UIView* view);
    void setupView() override;
    void buttonDoneClicked();

    void viewDidLoad() override;

private:
    PopoverController() { contentSize_ = {200, 300}; }
    bool closesOnOutsideTouch() const override { return !doneButton_; }
    void screenTurned() override;
    void didDismiss() override;
    void willPresentNewPopover(const NSNotification& notification);
    void observeNewPopovers();

    std::shared_ptr<PopoverView> contentView_;
    UIViewPtr fromView_;
    unsigned arrowDirection_ = PopoverArrowDirectionAny;
    double alpha_ = 1;
    bool border_ = true;
    bool doneButton_ = false;
    bool shadowsHidden_ = false;
    std::optional<UIColor> shadowColor_;
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    std::string lastContentTitle_;
    bool observingPopovers_ = false;
    std::function<std::optional<Placement>()> placementOnTurn_;
};
