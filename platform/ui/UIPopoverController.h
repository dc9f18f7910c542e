#pragma once

// Another controller's view in a bubble beside a rectangle of the screen, its arrow pointing
// at the rectangle (the pad's way of showing a small form or a pick list). A touch outside the
// bubble dismisses it and tells the delegate; a dismissal in code tells nobody.
//
// While it is on screen the popover keeps itself (and its content) alive, as the window keeps
// what it shows; the owner may let go of it. When the screen turns, the bubble goes beside
// where the rectangle's view (or the item's button) now is, once the turned screen is laid out.

#include <memory>

#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIPopoverBackgroundView.h"

class UIBarButtonItem;
class UIView;
class UIViewController;
class UIPopoverController;
using UIPopoverControllerPtr = std::shared_ptr<UIPopoverController>;

class UIPopoverControllerDelegate {
public:
    virtual ~UIPopoverControllerDelegate() = default;
    // Asked before an outside touch dismisses the popover; false keeps it.
    virtual bool popoverControllerShouldDismissPopover(UIPopoverController& popover) { return true; }
    // After an outside touch dismissed it (never after dismissPopoverAnimated).
    virtual void popoverControllerDidDismissPopover(UIPopoverController& popover) {}
};

class UIPopoverController : public Object {
public:
    explicit UIPopoverController(std::shared_ptr<UIViewController> contentViewController);
    static UIPopoverControllerPtr initWithContentViewController(std::shared_ptr<UIViewController> contentViewController);
    ~UIPopoverController() override;

    std::string className() const override { return "UIPopoverController"; }

    const std::shared_ptr<UIViewController>& contentViewController() const { return content_; }
    // Replacing the content of a popover on screen shows the new content in the same bubble.
    void setContentViewController(std::shared_ptr<UIViewController> controller, bool animated = false);
    // The content's size, arrow and border excluded; 320 by 480 until set.
    CGSize popoverContentSize() const { return contentSize_; }
    void setPopoverContentSize(CGSize size, bool animated = false);

    // What the bubble is drawn with: an instance of this class fills it, arrow included, and
    // keeps the content in from its edges. Nil (the default): the popover's own white bubble.
    // Read when the popover is presented.
    const Class<UIPopoverBackgroundView>& popoverBackgroundViewClass() const { return backgroundViewClass_; }
    void setPopoverBackgroundViewClass(Class<UIPopoverBackgroundView> backgroundViewClass) {
        backgroundViewClass_ = std::move(backgroundViewClass);
    }

    std::weak_ptr<UIPopoverControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UIPopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Shows the bubble beside `rect` (in `view`'s coordinates; with no view, the window's) with its arrow in the first of
    // the permitted directions (up, down, left, right) where the content fits the window, else
    // where most of it fits. Presenting again moves it.
    void presentPopoverFromRect(CGRect rect, UIView* view, unsigned permittedArrowDirections, bool animated);
    // Beside the item's button on its bar; an item on no bar points at the key window's middle.
    void presentPopoverFromBarButtonItem(UIBarButtonItem& item, unsigned permittedArrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);

    // False once dismissed, or once the window it was shown in went away.
    bool isPopoverVisible() const;
    // The direction the arrow points in; Unknown while not on screen.
    UIPopoverArrowDirection popoverArrowDirection() const { return isPopoverVisible() ? direction_ : UIPopoverArrowDirectionUnknown; }
    // The bubble (content, border and arrow), in window coordinates; zero while not on screen.
    CGRect popoverFrame() const;

    // The full-window view that holds the bubble and catches outside touches, and the bubble
    // (the content in a rounded body, and the arrow).
    class Overlay;
    class Bubble;

private:
    void placeBubble();
    // The turned screen is laid out: the bubble follows its anchor.
    void screenTurned();
    void showContent(bool animated);
    void removeContent(bool animated);
    void outsideTouch();
    void dismiss(bool animated, bool tellDelegate);

    std::shared_ptr<UIViewController> content_;
    CGSize contentSize_{320, 480};
    Class<UIPopoverBackgroundView> backgroundViewClass_;
    std::weak_ptr<UIPopoverControllerDelegate> delegate_;
    // The window holds the overlay while it is shown, and the overlay holds this popover: held
    // back weakly, the two go together with the window.
    std::weak_ptr<Overlay> overlay_;
    std::shared_ptr<Bubble> bubble_;
    CGRect anchor_;  // in window coordinates
    // What the anchor is measured from again after a turn: the rectangle in its view.
    std::weak_ptr<UIView> anchorView_;
    CGRect anchorRect_;
    unsigned permitted_ = UIPopoverArrowDirectionAny;
    UIPopoverArrowDirection direction_ = UIPopoverArrowDirectionUnknown;
    bool visible_ = false;
};
