/*
 * Builds the bubble, places it beside its anchor and keeps its title and delegate up to date. The
 * present methods store the anchor and ask showCover to put the view up; setupView then sizes the
 * cover and has bestArrowDirectionAndFrameFromView turn origin_, contentSize_ and arrowDirection_
 * into the bubble's frame and arrow. Popovers come from initWithViewController, which creates the
 * bubble that setters such as setTint and setRadius rely on.
 */
#include "toolkit/PopoverController.h"

#include <algorithm>

#include "foundation/LocalizedStrings.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "toolkit/ThemedButton.h"
#include "toolkit/ThemedLabelStyle.h"

PopoverControllerPtr PopoverController::initWithViewController(const UIViewControllerPtr& controller,
                                                               std::weak_ptr<PopoverControllerDelegate> delegate,
                                                               bool doneButton) {
    // The constructor is private, which rules out make_shared.
    PopoverControllerPtr popover(new PopoverController());
    popover->delegate_ = std::move(delegate);
    popover->doneButton_ = doneButton;
    popover->setAlpha(1);  // loads the view
    popover->coverScreen();
    std::weak_ptr<PopoverController> weak = popover;

    popover->contentView_ = std::make_shared<PopoverView>(CGRectMake(0, 0, 200, 300));
    popover->touchView_->addSubview(popover->contentView_);
    popover->viewController_ = controller;
    if (controller) popover->contentView_->addContentView(controller->view()->self());

    if (controller) controller->view()->setAutoresizingMask(PopoverFlexibleSize);
    // The shadow falls outside the bubble's bounds, where clipping would cut it off; this undoes
    // the view's own default.
    popover->contentView_->setClipsToBounds(false);

    if (controller) {
        popover->contentView_->setTitle(controller->title());
        popover->lastContentTitle_ = controller->title();
    }
    popover->contentView_->setParentController(controller.get());
    popover->contentView_->setRadius(10);

    if (doneButton) {
        const std::string title = LocalizedStrings::getLocalizedString("Close");
        ThemedButtonPtr close = ThemedButton::initWithTitle(title);
        ThemePtr theme = currentTheme();
        const double width = theme ? theme->buttonTitleFont().sizeOfString(title).width : 0;
        close->setFrame(CGRectMake(10, 7, width + 10, 25));
        // The popover owns the bubble, the bubble the button and the button this closure, so a
        // strong pointer here would keep the popover alive for good.
        close->addTarget([weak](UIControl&) {
            if (auto strong = weak.lock()) strong->buttonDoneClicked();
        }, UIControlEventTouchUpInside);
        popover->contentView_->addSubview(close);
    }
    // The view loaded before the bubble existed: now put the content in and lay out.
    popover->contentView_->setArrowDirection(PopoverArrowDirectionUp);
    popover->setupView();
    popover->observeNewPopovers();
    return popover;
}

PopoverController::~PopoverController() = default;

void PopoverController::viewDidLoad() {
    ScreenCoverController::viewDidLoad();
    // Still null when initWithViewController first loads the view; that method then does the same
    // setup itself once the bubble exists.
    if (contentView_) {
        contentView_->setArrowDirection(PopoverArrowDirectionUp);
        if (viewController_) contentView_->addContentView(viewController_->view()->self());
        setupView();
    }
}

void PopoverController::observeNewPopovers() {
    // Both creation and each presentation call this. The first call registers and later ones
    // return here, until didDismiss clears the flag.
    if (observingPopovers_) return;
    observingPopovers_ = true;
    addObservers();
    auto self = std::static_pointer_cast<PopoverController>(shared_from_this());
    NSNotificationCenter::defaultCenter().addObserver<PopoverController>(
        self, NewPopoverPresentedNotification, nullptr,
        [](PopoverController& popover, const NSNotification& n) { popover.willPresentNewPopover(n); });
}

void PopoverController::willPresentNewPopover(const NSNotification& notification) {
    auto other = notification.objectAs<PopoverController>();
    // A popover observes before it posts, so its own notification can come back to it and must be
    // dropped, as must an object that is not a popover.
    if (!other || other.get() == this) return;
    if (auto delegate = delegate_.lock()) delegate->presentedNewPopoverController(*other, *this);
}

void PopoverController::setAlpha(double alpha) {
    // Only loads the view; the stored alpha is handed to showCover at the next presentation.
    alpha_ = alpha;
    (void)view();
}

void PopoverController::setBorder(bool border) {
    border_ = border;
    if (contentView_) contentView_->setBorder(border);
}

void PopoverController::setTint(std::int32_t tint) {
    contentView_->setTint(tint);
    contentView_->setNeedsDisplay();
}

void PopoverController::setPopoverTitle(std::string title) {
    contentView_->setTitle(std::move(title));
    contentView_->setNeedsDisplay();
}

void PopoverController::setRadius(double radius) {
    contentView_->setRadius(radius);
    contentView_->setNeedsDisplay();
}

void PopoverController::contentTitleChanged() {
    if (!viewController_) return;
    lastContentTitle_ = viewController_->title();
    contentView_->setTitle(lastContentTitle_);
    contentView_->setNeedsDisplay();
}

// Gives the middle of the edge the arrow touches, in the coordinates of the view's superview. For
// a frame at (100, 50) sized 40 by 20, a Down arrow gives (120, 50), Left (140, 60), Right (100,
// 60) and the default (120, 70).
CGPoint PopoverController::originFromView(UIView* view) const {
    const CGRect f = view->frame();
    switch (contentView_->arrowDirection()) {
    case PopoverArrowDirectionDown: return {f.origin.x + f.size.width / 2, f.origin.y};
    case PopoverArrowDirectionLeft: return {f.origin.x + f.size.width, f.origin.y + f.size.height / 2};
    case PopoverArrowDirectionRight: return {f.origin.x, f.origin.y + f.size.height / 2};
    default: return {f.origin.x + f.size.width / 2, f.origin.y + f.size.height};
    }
}

void PopoverController::presentPopoverFromView(UIView* view) {
    fromView_ = view ? view->self() : nullptr;
    // With a null view the anchor is cleared and the popover shows at the point used last.
    presentPopoverFromPoint(view ? originFromView(view) : origin_);
}

void PopoverController::presentPopoverFromPoint(CGPoint point) {
    origin_ = point;
    // Without a border the controller's title is blanked and passed on, so the bubble gives the
    // title's space to the content.
    if (!border_ && viewController_) {
        viewController_->setTitle("");
        viewController_->view()->setClipsToBounds(true);
        contentTitleChanged();
    }
    // If the cover cannot be shown, nobody is notified and no observer is added.
    if (!showCover(alpha_)) return;
    observeNewPopovers();
    NSNotificationCenter::defaultCenter().postNotificationName(
        NewPopoverPresentedNotification, std::static_pointer_cast<PopoverController>(shared_from_this()));
    if (auto* navigation = dynamic_cast<UINavigationController*>(viewController_.get())) {
        UINavigationBar* bar = navigation->navigationBar();
        CGRect frame = bar->frame();
        // Inside the bubble the bar starts at the content's top edge, with no status bar above it.
        frame.origin.y = 0;
        bar->setFrame(frame);
    }
}

void PopoverController::screenTurned() {
    if (!placementOnTurn_ || fromView_) return;
    const std::optional<Placement> placement = placementOnTurn_();
    if (!placement) return;
    origin_ = placement->origin;
    contentSize_ = placement->contentSize;
}

void PopoverController::setupView() {
    // Compares with the last title taken from the controller, not the one on display, so a title
    // given through setPopoverTitle survives a new layout.
    if (viewController_ && viewController_->title() != lastContentTitle_) contentTitleChanged();
    UIView* popoverView = view();
    // The cover gets its size before the bubble is placed, since the anchor's position is
    // converted into this view's coordinates.
    popoverView->setFrame(CGRectMake(0, 0, parentWidth(), parentHeight()));
    touchView_->setFrame(popoverView->bounds());
    bestArrowDirectionAndFrameFromView(fromView_.get());
    contentView_->setNeedsDisplay();
    touchView_->setNeedsDisplay();
}

// Picks the roomier side, centres the bubble on the anchor, then moves or trims it to fit. On a
// 320 by 480 parent, a 200 by 300 bubble for the point (160, 100) and any direction has 380 below
// against 160 sideways, so it goes below with an Up arrow at (60, 100). A null anchor means
// origin_ with zero size.
CGRect PopoverController::bestArrowDirectionAndFrameFromView(UIView* anchor) {
    const double W = parentWidth(), H = parentHeight();
    const double cw = contentSize_.width, ch = contentSize_.height;
    const unsigned m = arrowDirection_;
    double a = origin_.x, b = origin_.y, vw = 0, vh = 0;
    if (anchor) {
        CGPoint converted = view()->convertPointFromView(anchor->frame().origin, anchor->superview());
        a = converted.x;
        b = converted.y;
        vw = anchor->frame().size.width;
        vh = anchor->frame().size.height;
    }
    const double below = H - (b + vh);
    const double right = W - (a + vw);
    // The larger of the room above and below; on a tie it is b, so the bubble goes above. Hs does
    // the same sideways, a tie going left.
    const double V = b < below ? below : b;
    const double Hs = a < right ? right : a;

    unsigned arrow;
    double x, y;
    const bool vertical = m == PopoverArrowDirectionVertical || m == PopoverArrowDirectionUp || m == PopoverArrowDirectionDown ||
                          m == PopoverArrowDirectionNone || (m == PopoverArrowDirectionAny && V >= Hs);
    if (vertical) {
        x = a + vw / 2 - cw / 2;
        if (V == b || m == PopoverArrowDirectionDown) {
            arrow = PopoverArrowDirectionDown;
            y = b - ch;
        } else {
            arrow = PopoverArrowDirectionUp;
            y = b + vh;
        }
    } else {
        y = b + vh / 2 - ch / 2;
        // Hs differs from a only when there is more room on the right. A Left or Right mask
        // overrides that comparison.
        if ((Hs != a && m != PopoverArrowDirectionRight) || m == PopoverArrowDirectionLeft) {
            arrow = PopoverArrowDirectionLeft;
            x = a + vw;
        } else {
            arrow = PopoverArrowDirectionRight;
            x = a - cw;
        }
    }

    double width = cw, height = ch;
    // Moves the bubble sideways rather than narrowing it: centred on 300 in a width of 320, a 200
    // wide bubble goes from x 200 to 120. The arrow still finds the anchor through the relative
    // origin set below.
    if (x + width > W) x = W - width;
    else x = std::max(x, 0.0);
    // A bubble wider than the parent would start left of it: keep it on screen.
    if (x < 0) x = 0;
    // A bubble too tall for the room above loses height and keeps its bottom at the anchor: with b
    // at 100 and a height of 300, y is -200, so 100 remains.
    if (y < 0) {
        height += y;
        y = 0;
    }
    if (x + width > W) width = W - x;
    if (y + height > H) height = H - y;
    // Must precede setFrame, which lays out title and content by the arrow's side. None is placed
    // like a vertical bubble but keeps no arrow.
    contentView_->setArrowDirection(m == PopoverArrowDirectionNone ? PopoverArrowDirectionNone : arrow);
    if (y <= 20 && !UIApplication::sharedApplication().isStatusBarHidden()) {
        y += 20;
        // Moved down under the status bar: the bottom stays on screen.
        if (y + height > H) height = std::max(0.0, H - y);
    }
    // An anchor far below the screen can push a sideways bubble's top past the bottom edge: a top
    // of 550 on a height of 480 gives -70, cut to 0.
    const CGRect frame = CGRectMake(x, y, std::max(0.0, width), std::max(0.0, height));
    contentView_->setFrame(frame);
    // The anchor's centre in the cover's coordinates; for a bare point the size is zero, so
    // repeated layouts leave it unchanged. It is converted only after setFrame because the result
    // depends on the bubble's frame.
    origin_ = {a + vw / 2, b + vh / 2};
    contentView_->setRelativeOrigin(contentView_->convertPointFromView(origin_, view()));
    return frame;
}

void PopoverController::didDismiss() {
    // Cleared before the delegate hears of it, so that a popover presented again from the callback
    // registers anew.
    observingPopovers_ = false;
    if (auto delegate = delegate_.lock()) delegate->popoverControllerDidDismissPopover(*this);
}

void PopoverController::buttonDoneClicked() {
    if (auto delegate = delegate_.lock()) delegate->closebuttonClicked(*this);
    dismissPopoverAnimated(true);
}

void PopoverController::setShadowsHidden(bool hidden) {
    CALayer* layer = contentView_->layer();
    if (hidden) {
        layer->setShadowOpacity(0);
        layer->setShadowRadius(0);
        layer->setShadowOffset({0, 0});
        // Saved only on the first hide; a second one would overwrite the saved colour with the
        // empty one set below.
        if (!shadowsHidden_) shadowColor_ = layer->shadowColor();
        layer->setShadowColor(std::nullopt);
    } else {
        layer->setShadowOpacity(0.7);
        layer->setShadowRadius(5);
        layer->setShadowOffset({-3, 3});
        // Restored only after a hide. Otherwise shadowColor_ is empty and would wipe the layer's
        // own colour.
        if (shadowsHidden_) layer->setShadowColor(shadowColor_);
        shadowColor_.reset();
    }
    shadowsHidden_ = hidden;
}
