/*
 * Shows a view controller's view in a bubble on a dimmed overlay that covers the window.
 * Presenting turns the anchor into window coordinates, builds overlay and bubble, moves the
 * content's view in and lets placeBubble do the geometry; resizing, replacing the content and
 * turning the screen run that same geometry again. The overlay holds the popover strongly while
 * shown and the popover holds the overlay weakly, so dismissing has to break that hold itself. A
 * touch outside passes from the overlay through the delegate's veto to the same dismissal that
 * code uses, and only then is the delegate told afterwards.
 */
#include "platform/ui/UIPopoverController.h"

#include <algorithm>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIViewAnimation.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace {

// The arrow's figures agree with the defaults of UIPopoverBackgroundView: 13 deep, and half of a
// base of 26.
constexpr double kArrow = 13;       // arrow height
constexpr double kArrowHalf = 13;   // half the arrow's base
constexpr double kMargin = 10;      // kept free at the window's edges
constexpr double kCorner = 8;
constexpr double kFadeDuration = 0.2;

}  // namespace

// Catches every touch outside the bubble; the bubble and its content take their own.
class UIPopoverController::Overlay : public UIView {
public:
    explicit Overlay(CGRect frame) : UIView(frame) {
        // The rest of the screen dims a little, as behind the platform's popovers.
        setBackgroundColor(UIColor::colorWithWhite(0, 0.15));
        setOpaque(false);
        // The overlay has to grow and shrink with the window, because placeBubble takes its bounds
        // as the room there is after a turn.
        setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
    std::string className() const override { return "UIPopoverOverlay"; }

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent*) override {
        // The content's views pass the touches they leave up the responder chain to here: only
        // a touch that began on the overlay itself fell outside the bubble.
        bool outside = false;
        // With several touches starting at once, one on the overlay itself is enough.
        for (UITouch* touch : touches) outside = outside || touch->view() == this;
        if (!outside) return;
        // The popover stays alive through the delegate's calls even if its owner lets go.
        if (auto popover = owner) popover->outsideTouch();
    }
    // Left empty so that the end of a touch stops here and doesn't travel on up the responder
    // chain.
    void touchesEnded(const std::set<UITouch*>&, UIEvent*) override {}

    // Set while on screen: the window's overlay keeps the popover alive.
    UIPopoverControllerPtr owner;
};

// The rounded body holding the content, and the arrow drawn beside it.
class UIPopoverController::Bubble : public UIView {
public:
    Bubble() {
        setBackgroundColor(std::nullopt);
        setOpaque(false);
        body = std::make_shared<UIView>();
        body->setBackgroundColor(UIColor::whiteColor());
        body->layer()->setCornerRadius(kCorner);
        body->layer()->setBorderColor(UIColor::colorWithWhite(0.8, 1));
        body->layer()->setBorderWidth(0.5);
        // Clipping cuts the content off at the rounded corners; the arrow is drawn by the bubble,
        // outside the body, and so isn't clipped by it.
        body->setClipsToBounds(true);
        addSubview(body);
    }
    std::string className() const override { return "UIPopoverView"; }

    void drawRect(CGRect) override {
        // A backdrop of the owner's class draws the arrow itself.
        if (background) return;
        CGContext* context = UIGraphicsGetCurrentContext();
        if (!context) return;
        CGRect b = bounds();
        context->setFillColor(UIColor::whiteColor().cgColor());
        context->beginPath();
        switch (direction) {
        case UIPopoverArrowDirectionUp:
            // The base reaches one point into the body so that no gap shows between the two. With
            // the tip at 160 the corners are (147, 14), (160, 0) and (173, 14), while the body
            // starts at 13.
            context->moveTo(tip - kArrowHalf, kArrow + 1);
            context->lineTo(tip, 0);
            context->lineTo(tip + kArrowHalf, kArrow + 1);
            break;
        case UIPopoverArrowDirectionDown:
            context->moveTo(tip - kArrowHalf, b.size.height - kArrow - 1);
            context->lineTo(tip, b.size.height);
            context->lineTo(tip + kArrowHalf, b.size.height - kArrow - 1);
            break;
        case UIPopoverArrowDirectionLeft:
            context->moveTo(kArrow + 1, tip - kArrowHalf);
            context->lineTo(0, tip);
            context->lineTo(kArrow + 1, tip + kArrowHalf);
            break;
        case UIPopoverArrowDirectionRight:
            context->moveTo(b.size.width - kArrow - 1, tip - kArrowHalf);
            context->lineTo(b.size.width, tip);
            context->lineTo(b.size.width - kArrow - 1, tip + kArrowHalf);
            break;
        default: return;
        }
        context->closePath();
        context->fillPath();
    }

    std::shared_ptr<UIView> body;
    // The owner's backdrop, under the body and as big as the bubble; none for the white bubble.
    UIPopoverBackgroundViewPtr background;
    UIPopoverArrowDirection direction = UIPopoverArrowDirectionUp;
    // Measured from the bubble's left edge when the arrow points up or down, from its top edge
    // when it points left or right.
    double tip = 0;  // where the arrow's tip sits along its edge
};

UIPopoverController::UIPopoverController(std::shared_ptr<UIViewController> contentViewController)
    : content_(std::move(contentViewController)) {}

UIPopoverControllerPtr UIPopoverController::initWithContentViewController(std::shared_ptr<UIViewController> contentViewController) {
    return std::make_shared<UIPopoverController>(std::move(contentViewController));
}

UIPopoverController::~UIPopoverController() {
    NSNotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    // The overlay is held weakly, so there is nothing to take down if it has already gone with its
    // window.
    if (auto overlay = overlay_.lock()) overlay->removeFromSuperview();
}

void UIPopoverController::setContentViewController(std::shared_ptr<UIViewController> controller, bool animated) {
    if (controller == content_) return;
    // The old content must leave, with its disappearance calls, while content_ still names it; the
    // new one then goes into the same bubble and is given its frame by placeBubble.
    if (visible_) removeContent(false);
    content_ = std::move(controller);
    if (visible_) {
        showContent(false);
        placeBubble();
    }
}

void UIPopoverController::setPopoverContentSize(CGSize size, bool animated) {
    // Kept even while hidden, so the next presentation uses it. On screen the bubble is placed
    // afresh and may change sides if the new size no longer fits where it was.
    contentSize_ = size;
    if (!visible_) return;
    UIViewAnimation::perform(animated, kFadeDuration, [this] { placeBubble(); }, {});
}

// Both tests are needed: visible_ is cleared only by dismiss, so it stays true when the window
// goes away and takes the overlay with it.
bool UIPopoverController::isPopoverVisible() const { return visible_ && !overlay_.expired(); }

CGRect UIPopoverController::popoverFrame() const { return isPopoverVisible() && bubble_ ? bubble_->frame() : CGRectZero; }

void UIPopoverController::presentPopoverFromRect(CGRect rect, UIView* view, unsigned permittedArrowDirections, bool animated) {
    UIWindow* window = view ? view->window() : nullptr;
    if (!window) window = UIApplication::sharedApplication().keyWindow();
    if (!window) return;
    anchor_ = view ? view->convertRectToView(rect, nullptr) : rect;
    // The view is held weakly and the rectangle kept in the view's own coordinates, so that
    // screenTurned can measure the anchor again without keeping the view alive.
    anchorView_ = view ? std::weak_ptr<UIView>(view->self()) : std::weak_ptr<UIView>();
    anchorRect_ = rect;
    // Bits beyond the four directions are dropped, so Unknown becomes Any. An empty mask also
    // becomes Any, since placeBubble relies on at least one permitted side.
    permitted_ = permittedArrowDirections & UIPopoverArrowDirectionAny;
    if (!permitted_) permitted_ = UIPopoverArrowDirectionAny;
    // Already on screen: the bubble only moves. A second overlay or another round of appearance
    // calls for the same content would be wrong here.
    if (isPopoverVisible()) {
        placeBubble();
        return;
    }
    auto overlay = std::make_shared<Overlay>(window->bounds());
    // shared_from_this needs the popover to be owned by a shared_ptr, as
    // initWithContentViewController makes it. From here the overlay keeps it alive until dismiss
    // resets this owner.
    overlay->owner = std::static_pointer_cast<UIPopoverController>(shared_from_this());
    overlay_ = overlay;
    bubble_ = std::make_shared<Bubble>();
    if (UIPopoverBackgroundViewPtr background = backgroundViewClass_.create()) {
        // The backdrop draws the body and its edges; the content shows on it as it is.
        bubble_->background = background;
        // Index 0 puts the backdrop beneath the body that the bubble's constructor has already
        // added; on top it would cover the content.
        bubble_->insertSubview(background, 0);
        bubble_->body->setBackgroundColor(std::nullopt);
        bubble_->body->layer()->setBorderWidth(0);
        bubble_->body->layer()->setCornerRadius(0);
    }
    overlay->addSubview(bubble_);
    window->addSubview(overlay);
    // Set before the content appears, so a content controller that changes the popover's size
    // during its appearance calls gets the bubble placed at once.
    visible_ = true;
    NSNotificationCenter::defaultCenter().addObserver<UIPopoverController>(
        std::static_pointer_cast<UIPopoverController>(shared_from_this()), UIApplicationDidChangeStatusBarOrientationNotification,
        nullptr, [](UIPopoverController& popover, const NSNotification&) { popover.screenTurned(); });
    showContent(animated);
    // Placed before the fade starts, so only the alpha animates and the bubble doesn't slide in
    // from an empty frame.
    placeBubble();
    if (animated) {
        // The starting alpha must take effect at once, even if the caller is inside an animation
        // of its own; the fade then runs from 0 to 1.
        UIView::performWithoutAnimation([this] { bubble_->setAlpha(0); });
        UIView::animateWithDuration(kFadeDuration, [bubble = bubble_] { bubble->setAlpha(1); });
    }
}

void UIPopoverController::presentPopoverFromBarButtonItem(UIBarButtonItem& item, unsigned permittedArrowDirections, bool animated) {
    if (UIView* view = item.view()) {
        presentPopoverFromRect(view->bounds(), view, permittedArrowDirections, animated);
        return;
    }
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    if (!window) return;
    CGRect b = window->bounds();
    // An item without a view gets an anchor of one point by one in the middle of the key window.
    presentPopoverFromRect(CGRectMake(CGRectGetMidX(b), CGRectGetMidY(b), 1, 1), window, permittedArrowDirections, animated);
}

void UIPopoverController::showContent(bool animated) {
    if (!content_) return;
    // The view moves between the two transition calls, so the controller hears that it will appear
    // before its view joins the bubble and that it did appear afterwards.
    content_->beginAppearanceTransition(true, animated);
    UIViewPtr view = content_->viewPtr();
    view->removeFromSuperview();
    bubble_->body->addSubview(view);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    content_->endAppearanceTransition();
}

void UIPopoverController::removeContent(bool animated) {
    // A view that was never loaded can't be on screen, and asking for it would load it just to
    // remove it.
    if (!content_ || !content_->isViewLoaded()) return;
    content_->beginAppearanceTransition(false, animated);
    content_->view()->removeFromSuperview();
    content_->endAppearanceTransition();
}

// Chooses a side of the anchor, sizes the body to the room there, then sets the frames of bubble,
// body, backdrop and content. It depends only on stored state and the overlay's bounds, so it can
// be repeated whenever one of them changes.
void UIPopoverController::placeBubble() {
    auto overlay = overlay_.lock();
    if (!overlay || !bubble_) return;
    const CGRect area = overlay->bounds();
    const CGRect a = anchor_;
    UIPopoverBackgroundView* background = bubble_->background.get();
    const double arrowDepth = background ? background->arrowHeight() : kArrow;
    const double arrowHalf = background ? background->arrowBase() / 2 : kArrowHalf;
    // The body holds the content and, with a backdrop, the backdrop's insets around it.
    const UIEdgeInsets insets = background ? background->contentViewInsets() : UIEdgeInsetsZero;
    const double padWidth = insets.left + insets.right, padHeight = insets.top + insets.bottom;
    // The body never exceeds the window less its margins: a content width of 320 in a window 320
    // wide gives 300. The outer max keeps a tiny window from giving a negative size.
    const double w = std::max(0.0, std::min(contentSize_.width + padWidth, area.size.width - 2 * kMargin));
    const double h = std::max(0.0, std::min(contentSize_.height + padHeight, area.size.height - 2 * kMargin));

    // Room for the body on each side of the anchor, arrow included.
    struct Side {
        UIPopoverArrowDirection direction;
        double room;  // along the axis the arrow points in
        double need;
    };
    // The order is the order of preference. With a window 1024 high and an anchor ending at 300,
    // Up has 1024 - 10 - 300 - 13 = 701 points, enough for a body of 480, so it wins if permitted
    // even where another side has more room.
    const Side sides[] = {
        {UIPopoverArrowDirectionUp, area.size.height - kMargin - CGRectGetMaxY(a) - arrowDepth, h},
        {UIPopoverArrowDirectionDown, CGRectGetMinY(a) - arrowDepth - kMargin, h},
        {UIPopoverArrowDirectionLeft, area.size.width - kMargin - CGRectGetMaxX(a) - arrowDepth, w},
        {UIPopoverArrowDirectionRight, CGRectGetMinX(a) - arrowDepth - kMargin, w},
    };
    const Side* chosen = nullptr;
    for (const Side& side : sides)
        if ((permitted_ & side.direction) && side.room >= side.need) {
            chosen = &side;
            break;
        }
    // Sides are compared by the share of the body they can show, not by bare points: 240 of 480
    // (0.5) beats 140 of 320 (0.44). The first permitted side is taken unconditionally, so chosen
    // is set once this is done.
    if (!chosen) {
        // Nowhere whole: the side with the most of the content, shortened to its room.
        for (const Side& side : sides)
            if ((permitted_ & side.direction) && (!chosen || side.room / side.need > chosen->room / chosen->need)) chosen = &side;
    }
    direction_ = chosen->direction;
    const bool vertical = direction_ == UIPopoverArrowDirectionUp || direction_ == UIPopoverArrowDirectionDown;
    // Only the size along the arrow's axis is cut to the side's room; the other was already
    // limited to the window. Room may be negative when the anchor lies near or past an edge, hence
    // the max with 0.
    const double bodyWidth = vertical ? w : std::max(0.0, std::min(w, chosen->room));
    const double bodyHeight = vertical ? std::max(0.0, std::min(h, chosen->room)) : h;

    CGRect frame, body;
    double tip;
    if (vertical) {
        // Centred on the anchor, then pushed inside the margins. An anchor centred at 30 with a
        // body 320 wide would start at -130 and is moved to 10. The inner max keeps the upper
        // bound from falling below the lower one, which std::clamp requires.
        double x = std::clamp(CGRectGetMidX(a) - bodyWidth / 2, kMargin, std::max(kMargin, area.size.width - kMargin - bodyWidth));
        // The arrow's tip touches the anchor's edge. Pointing down at an anchor whose top is 600,
        // a body of 480 and an arrow of 13 start at 107, and the frame ends at 600.
        double y = direction_ == UIPopoverArrowDirectionUp ? CGRectGetMaxY(a) : CGRectGetMinY(a) - arrowDepth - bodyHeight;
        frame = CGRectMake(x, y, bodyWidth, bodyHeight + arrowDepth);
        body = CGRectMake(0, direction_ == UIPopoverArrowDirectionUp ? arrowDepth : 0, bodyWidth, bodyHeight);
        tip = CGRectGetMidX(a) - x;
    } else {
        double y = std::clamp(CGRectGetMidY(a) - bodyHeight / 2, kMargin, std::max(kMargin, area.size.height - kMargin - bodyHeight));
        double x = direction_ == UIPopoverArrowDirectionLeft ? CGRectGetMaxX(a) : CGRectGetMinX(a) - arrowDepth - bodyWidth;
        frame = CGRectMake(x, y, bodyWidth + arrowDepth, bodyHeight);
        body = CGRectMake(direction_ == UIPopoverArrowDirectionLeft ? arrowDepth : 0, 0, bodyWidth, bodyHeight);
        tip = CGRectGetMidY(a) - y;
    }
    // The arrow stays clear of the body's rounded corners.
    const double length = vertical ? bodyWidth : bodyHeight;
    // A body 320 long lets the tip range from 21 to 299. One only 30 long can't clear both
    // corners, so both bounds meet at its middle, 15; the min and max with half the length keep
    // the bounds in order.
    tip = std::clamp(tip, std::min(kCorner + arrowHalf, length / 2), std::max(length / 2, length - kCorner - arrowHalf));

    bubble_->setFrame(frame);
    bubble_->body->setFrame(body);
    bubble_->direction = direction_;
    bubble_->tip = tip;
    bubble_->setNeedsDisplay();
    if (background) {
        // Read after the bubble's own frame is set, since the backdrop has to fill the new bounds,
        // arrow included.
        background->setFrame(bubble_->bounds());
        background->setArrowDirection(direction_);
        // The backdrop counts from the middle of the edge, not from its start: a tip at 21 on a
        // length of 320 becomes -139.
        background->setArrowOffset(tip - length / 2);
    }
    if (content_ && content_->isViewLoaded())
        content_->view()->setFrame(CGRectMake(insets.left, insets.top, std::max(0.0, bodyWidth - padWidth),
                                              std::max(0.0, bodyHeight - padHeight)));
}

void UIPopoverController::screenTurned() {
    auto overlay = overlay_.lock();
    if (!isPopoverVisible() || !overlay) return;
    UIWindow* window = overlay->window();
    if (!window) return;
    // Where the anchor is once the turned screen has laid itself out, not where it was.
    window->layoutIfNeeded();
    auto view = anchorView_.lock();
    // If the view is gone or now in another window, the last known anchor stays in use.
    if (view && view->window() == window) anchor_ = view->convertRectToView(anchorRect_, nullptr);
    placeBubble();
}

void UIPopoverController::outsideTouch() {
    if (!visible_) return;
    auto delegate = delegate_.lock();
    // Without a delegate nobody can object, and the popover goes.
    if (delegate && !delegate->popoverControllerShouldDismissPopover(*this)) return;
    dismiss(true, true);
}

void UIPopoverController::dismissPopoverAnimated(bool animated) { dismiss(animated, false); }

void UIPopoverController::dismiss(bool animated, bool tellDelegate) {
    if (!visible_) return;
    // Cleared first, so a second dismissal during the fade, or one made from the calls below,
    // returns at once and the delegate isn't told twice.
    visible_ = false;
    NSNotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    // Resetting the overlay's owner below may drop the last other reference; this one, captured by
    // the completion, keeps the popover and its content alive until the fade is over.
    auto self = std::static_pointer_cast<UIPopoverController>(shared_from_this());
    std::shared_ptr<Overlay> overlay = overlay_.lock();
    overlay_.reset();
    // Overlay and bubble are taken out of the members, so the popover can be presented again
    // during the fade with new ones while the old pair fades on its own.
    std::shared_ptr<Bubble> bubble = std::move(bubble_);
    // Gone with its window: nothing left to fade.
    if (!overlay) return;
    // No more outside touches while it fades.
    overlay->setUserInteractionEnabled(false);
    overlay->owner.reset();
    // Opens the disappearance that the completion closes with endAppearanceTransition, so the
    // content counts as gone only after the fade.
    if (content_ && content_->isViewLoaded()) content_->beginAppearanceTransition(false, animated);
    UIViewAnimation::perform(animated, kFadeDuration, [bubble] { bubble->setAlpha(0); },
                             [self, overlay, tellDelegate](bool) {
                                 overlay->removeFromSuperview();
                                 if (self->content_ && self->content_->isViewLoaded()) {
                                     // Shown again elsewhere meanwhile: leave it there.
                                     if (self->content_->view()->isDescendantOfView(overlay.get()))
                                         self->content_->view()->removeFromSuperview();
                                     self->content_->endAppearanceTransition();
                                 }
                                 // Only outsideTouch asks for this call; it comes last, when the
                                 // overlay has left the window.
                                 if (!tellDelegate) return;
                                 if (auto delegate = self->delegate_.lock()) delegate->popoverControllerDidDismissPopover(*self);
                             });
}
