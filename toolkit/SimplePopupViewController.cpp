#include "toolkit/SimplePopupViewController.h"

#include <algorithm>

#include "foundation/DeviceHelper.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationItem.h"
#include "toolkit/ThemedLabelStyle.h"
#include "toolkit/UIView+SelectiveBorders.h"

SimplePopupViewControllerPtr SimplePopupViewController::initWithViewController(const UIViewControllerPtr& controller,
                                                                               CGSize contentSize, bool withBorder) {
    SimplePopupViewControllerPtr popup(new SimplePopupViewController());
    popup->contentSize_ = contentSize;
    popup->viewController_ = controller;
    UIView* view = popup->view();
    // Over the whole screen: only the box shows, the screen stays visible around it.
    view->setBackgroundColor(UIColor::clearColor());
    view->setUserInteractionEnabled(true);
    // The view covers the whole screen: only the content may hide what lies behind.
    view->setBackgroundColor(UIColor::clearColor());

    popup->touchView_ = std::make_shared<PopoverTouchView>(view->bounds());
    PopoverTouchView* touch = popup->touchView_.get();
    touch->setBackgroundColor(UIColor::clearColor());
    touch->setAutoresizingMask(PopoverFlexibleSize);
    touch->setClipsToBounds(false);
    view->addSubview(popup->touchView_);
    std::weak_ptr<SimplePopupViewController> weak = popup;
    touch->setTouchedOutsideBlock([weak] {
        auto strong = weak.lock();
        if (strong && !strong->disableAutoClose_) strong->dismissPopoverAnimated(true);
    });

    const CGRect box = CGRectMake(0, 0, contentSize.width, contentSize.height);
    popup->contentView_ = std::make_shared<UIView>(box);
    touch->addSubview(popup->contentView_);
    if (controller) {
        controller->view()->setFrame(box);
        controller->view()->setAutoresizingMask(PopoverFlexibleSize);
        popup->contentView_->addSubview(controller->view()->self());
    }
    view->setAutoresizingMask(PopoverFlexibleSize);
    view->setClipsToBounds(false);

    if (withBorder) {
        UIView& content = *popup->contentView_;
        setSelectiveBorderFlag(content, 15);
        ThemePtr theme = currentTheme();
        setSelectiveBordersColor(content, theme ? theme->toolbarColor() : UIColor::blackColor());
        setSelectiveBordersWidth(content, 5);
        content.layer()->setShadowOpacity(0.7);
        content.layer()->setShadowRadius(5);
        content.layer()->setShadowOffset({-3, 3});
    }
    popup->setupView();
    popup->addDoneButton();
    return popup;
}

void SimplePopupViewController::viewDidLoad() {
    OrietnationViewController::viewDidLoad();
    if (touchView_) {
        setupView();
        addDoneButton();
    }
}

void SimplePopupViewController::viewDidLayoutSubviews() {
    if (touchView_ && !laidOut_) {
        laidOut_ = true;  // the layout below lays the view out again
        setupView();
        laidOut_ = false;
    }
}

void SimplePopupViewController::addDoneButton() {
    if (!viewController_) return;
    std::weak_ptr<SimplePopupViewController> weak = std::static_pointer_cast<SimplePopupViewController>(shared_from_this());
    auto done = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Done, [weak](auto&&...) {
        if (auto strong = weak.lock()) strong->dismissPopover();
    });
    viewController_->navigationItem()->setRightBarButtonItem(done);
}

double SimplePopupViewController::parentWidth() const { return parentView_ ? parentView_->bounds().size.width : 0; }

double SimplePopupViewController::parentHeight() const { return parentView_ ? parentView_->bounds().size.height : 0; }

void SimplePopupViewController::presentPopoverFromPoint(CGPoint point) {
    origin_ = point;
    UIView* popupView = view();
    UIViewPtr keep = popupView->self();
    popupView->removeFromSuperview();
    const auto& windows = UIApplication::sharedApplication().windows();
    if (windows.empty()) {
        dismissPopover();
        return;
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
    popupView->setAlpha(0);
    UIView::animateWithDuration(PopoverFadeDuration, [popupView] { popupView->setAlpha(1); });
}

void SimplePopupViewController::setupView() {
    if (!touchView_) return;
    UIView* popupView = view();
    const double W = parentWidth(), H = parentHeight();
    popupView->setFrame(CGRectMake(0, 0, W, H));
    touchView_->setFrame(popupView->bounds());

    const bool pad = DeviceHelper::isIPAD();
    double height = contentSize_.height;
    if (height > H) height = pad ? H - 60 : H;
    double width = contentSize_.width;
    if (width > W) width = pad ? W - 20 : W;
    height = std::max(0.0, height);
    width = std::max(0.0, width);

    const CGRect bounds = popupView->bounds();
    double x = origin_.x, y = origin_.y;
    if (origin_.x == 0 && origin_.y == 0) {
        x = CGRectGetMidX(bounds) - width / 2;
        y = CGRectGetMidY(bounds) - height / 2;
    }
    if (x + width > bounds.size.width) x -= x + width - bounds.size.width;
    // Kept on screen: a box pushed past the left edge or hanging below the bottom moves in.
    x = std::max(x, 0.0);
    if (y + height > bounds.size.height) y = bounds.size.height - height;
    y = std::max(y, 0.0);

    contentView_->setFrame(CGRectMake(x, y, width, height));
    contentView_->setNeedsDisplay();
    touchView_->setNeedsDisplay();
    popupView->setNeedsDisplay();
    addDoneButton();
}

void SimplePopupViewController::orientationChanged() {
    OrietnationViewController::orientationChanged();
    if (!parentView_) return;
    UIView::animateWithDuration(PopoverFadeDuration, [this] { setupView(); });
}

void SimplePopupViewController::dismissPopoverAnimated(bool animated) {
    if (!animated) {
        dismissPopover();
        return;
    }
    auto self = std::static_pointer_cast<SimplePopupViewController>(shared_from_this());
    UIView* popupView = view();
    UIView::animateWithDuration(PopoverFadeDuration, [popupView] { popupView->setAlpha(0); },
                                [self](bool) { self->dismissPopover(); });
}

void SimplePopupViewController::dismissPopover() {
    auto self = std::static_pointer_cast<SimplePopupViewController>(shared_from_this());
    removeObservers();
    if (viewController_) viewController_->beginAppearanceTransition(false, true);
    view()->removeFromSuperview();
    if (viewController_) viewController_->endAppearanceTransition();
    if (auto delegate = delegate_.lock()) delegate->SimplePopoverControllerDidDismissPopover(*this);
    window_.reset();
    parentView_.reset();
}
