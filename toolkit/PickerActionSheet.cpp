/*
 * Slides a panel up by moving one oversized view. The sheet is laid out taller than its container
 * by the content's height plus the strip, with the content in that excess, so it starts off screen
 * and appears when the sheet's centre moves up by the same amount. showInContainerView makes the
 * window and hands the sheet to the root controller, which must call configureFrameForBounds
 * before showInContainerViewAnimated. Dismissing moves the centre back down, then drops the
 * window.
 */
#include "toolkit/PickerActionSheet.h"

#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"
#include "toolkit/PickerActionSheetVC.h"

namespace {

// The dim behind the panel once it is up.
UIColor dimmedBackground() { return UIColor::colorWithWhite(0, 0.5); }

}  // namespace

PickerActionSheet::PickerActionSheet(UIViewPtr view) : view_(std::move(view)) {
    // Black at zero alpha, so the slide to the half-strength dim changes only the alpha.
    setBackgroundColor(UIColor::colorWithWhite(0, 0));
    bgView_ = std::make_shared<UIView>();
    bgView_->setBackgroundColor(UIColor::whiteColor());
    // Added before the content so that it lies behind it.
    addSubview(bgView_);
    if (view_) addSubview(view_);
}

PickerActionSheetPtr PickerActionSheet::initWithView(UIViewPtr view) { return std::make_shared<PickerActionSheet>(std::move(view)); }

UIWindow* PickerActionSheet::actionSheetWindow() {
    if (!window_) {
        window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        window_->setWindowLevel(UIWindowLevelAlert);
        window_->setBackgroundColor(UIColor::clearColor());
        window_->setRootViewController(std::make_shared<PickerActionSheetVC>());
    }
    return window_.get();
}

PickerActionSheetVC* PickerActionSheet::actionSheetContainer() {
    return dynamic_cast<PickerActionSheetVC*>(actionSheetWindow()->rootViewController().get());
}

void PickerActionSheet::showInContainerView() {
    UIWindow* window = actionSheetWindow();
    if (!window->isKeyWindow()) window->makeKeyAndVisible();
    window->setHidden(false);
    // From here the sheet owns the window, the window its controller and the controller the sheet.
    // That ring keeps a shown sheet alive until destroyWindow breaks it.
    actionSheetContainer()->setActionSheet(std::static_pointer_cast<PickerActionSheet>(self()));
}

void PickerActionSheet::showFromBarButtonItem(UIBarButtonItem*, bool) { showInContainerView(); }

double PickerActionSheet::homeStrip() { return UIDevice::currentDevice().safeAreaInsets().bottom; }

void PickerActionSheet::configureFrameForBounds(CGRect bounds) {
    const double height = view_ ? view_->frame().size.height : 0;
    // With bounds 320 by 480, content 260 high and a strip of 34, the sheet is 774 high and the
    // content starts at 480, just below the screen. Sliding up by 294 puts it at 186 to 446, right
    // above the strip.
    setFrame(CGRectMake(bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height + height + homeStrip()));
    if (view_) view_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    layoutSubviews();
}

void PickerActionSheet::layoutSubviews() {
    UIView::layoutSubviews();
    if (!view_) return;
    // The content at the sheet's bottom above the home indicator's strip, the white under it
    // reaching down through the strip; both again after a turn, which changes the strip.
    const CGRect bounds = this->bounds();
    const double height = view_->frame().size.height;
    const double strip = homeStrip();
    view_->setFrame(CGRectMake(0, bounds.size.height - height - strip, bounds.size.width, height));
    bgView_->setFrame(CGRectMake(0, bounds.size.height - height - strip, bounds.size.width, height + strip));
}

void PickerActionSheet::showInContainerViewAnimated(bool animated) {
    const double height = (view_ ? view_->frame().size.height : 0) + homeStrip();
    // The closures hold the sheet strongly, so it outlives the animation even if its other owners
    // let go.
    auto self = std::static_pointer_cast<PickerActionSheet>(this->self());
    auto slideIn = [self, height] {
        self->setCenter({self->center().x, self->center().y - height});
        self->setBackgroundColor(dimmedBackground());
    };
    // Set before the animation, so that a second presentActionSheetAnimated during the slide
    // returns early instead of moving the sheet up twice.
    presented_ = true;
    if (animated) UIView::animateWithDuration(kSlideDuration, 0, UIViewAnimationOptionCurveEaseIn, slideIn);
    else slideIn();
}

void PickerActionSheet::dismissWithClickedButtonIndex(std::int64_t, bool animated) {
    const double height = (view_ ? view_->frame().size.height : 0) + homeStrip();
    auto self = std::static_pointer_cast<PickerActionSheet>(this->self());
    auto slideOut = [self, height] {
        self->setCenter({self->center().x, self->center().y + height});
        self->setBackgroundColor(UIColor::colorWithWhite(0, 0));
    };
    auto gone = [self](bool) {
        self->destroyWindow();
        self->removeFromSuperview();
    };
    // Cleared before anything moves: destroyWindow later calls setActionSheet(nullptr), which
    // would start another dismissal if the sheet still counted as presented.
    presented_ = false;
    if (animated) {
        UIView::animateWithDuration(kSlideDuration, 0, UIViewAnimationOptionCurveEaseIn, slideOut, gone);
    } else {
        slideOut();
        gone(true);
    }
}

void PickerActionSheet::destroyWindow() {
    if (!window_) return;
    // Taking the pointer out first makes a nested call return at once, while the local keeps the
    // window alive until it is hidden and closed.
    UIWindowPtr window = std::move(window_);
    if (auto container = dynamic_cast<PickerActionSheetVC*>(window->rootViewController().get())) container->setActionSheet(nullptr);
    window->setHidden(true);
    window->close();
}
