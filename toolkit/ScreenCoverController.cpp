#include "toolkit/ScreenCoverController.h"

#include "platform/ui/UIApplication.h"

void ScreenCoverController::coverScreen() {
    UIView* cover = view();
    // Over the whole screen: only the box shows, the screen stays visible around it.
    cover->setBackgroundColor(UIColor::clearColor());
    cover->setUserInteractionEnabled(true);
    cover->setAutoresizingMask(PopoverFlexibleSize);
    cover->setClipsToBounds(false);

    touchView_ = std::make_shared<PopoverTouchView>(cover->bounds());
    touchView_->setBackgroundColor(UIColor::clearColor());
    touchView_->setAutoresizingMask(PopoverFlexibleSize);
    touchView_->setClipsToBounds(false);
    cover->addSubview(touchView_);
    std::weak_ptr<ScreenCoverController> weak = std::static_pointer_cast<ScreenCoverController>(shared_from_this());
    touchView_->setTouchedOutsideBlock([weak] {
        auto strong = weak.lock();
        if (strong && strong->closesOnOutsideTouch()) strong->dismissPopoverAnimated(true);
    });
}

double ScreenCoverController::parentWidth() const { return parentView_ ? parentView_->bounds().size.width : 0; }

double ScreenCoverController::parentHeight() const { return parentView_ ? parentView_->bounds().size.height : 0; }

bool ScreenCoverController::showCover(double alpha) {
    UIView* cover = view();
    UIViewPtr keep = cover->self();
    cover->removeFromSuperview();
    const auto& windows = UIApplication::sharedApplication().windows();
    if (windows.empty()) {
        dismissPopover();
        return false;
    }
    window_ = windows.front();
    parentView_.reset();
    if (!window_->subviews().empty()) {
        parentView_ = window_->subviews().front();
        parentView_->addSubview(keep);
        // The whole appearance, not only its end: a grid in the box loads its rows when it
        // is about to appear, and a navigation controller hands both on to its top screen.
        if (viewController_) {
            viewController_->beginAppearanceTransition(true, true);
            viewController_->endAppearanceTransition();
        }
    }
    addObservers();
    setupView();
    cover->setAlpha(0);
    UIView::animateWithDuration(PopoverFadeDuration, [cover, alpha] { cover->setAlpha(alpha); });
    return true;
}

void ScreenCoverController::orientationChanged() {
    OrietnationViewController::orientationChanged();
    if (!parentView_) return;
    // The turned screen lays itself out first: the box goes by where its anchor (a button on
    // a toolbar) now is, not where it was.
    if (UIWindow* window = parentView_->window()) window->layoutIfNeeded();
    screenTurned();
    UIView::animateWithDuration(PopoverFadeDuration, [this] { setupView(); });
}

void ScreenCoverController::dismissPopoverAnimated(bool animated, std::function<void()> completion) {
    if (!animated) {
        dismissPopover();
        if (completion) completion();
        return;
    }
    auto self = std::static_pointer_cast<ScreenCoverController>(shared_from_this());
    UIView* cover = view();
    UIView::animateWithDuration(PopoverFadeDuration, [cover] { cover->setAlpha(0); },
                                [self, completion](bool) {
                                    self->dismissPopover();
                                    if (completion) completion();
                                });
}

void ScreenCoverController::dismissPopover() {
    // Kept alive while the delegate hears of it: the owner may drop it there.
    auto self = shared_from_this();
    removeObservers();
    // The content leaves the screen as it would a navigation stack (a form learns that it was
    // closed without a save); a content never shown hears nothing.
    if (viewController_) viewController_->beginAppearanceTransition(false, true);
    view()->removeFromSuperview();
    if (viewController_) viewController_->endAppearanceTransition();
    didDismiss();
    window_.reset();
    parentView_.reset();
}
