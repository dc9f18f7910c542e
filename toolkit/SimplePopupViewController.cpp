/*
 * Places another controller's view in a box on a screen-wide cover and keeps that box inside the
 * screen. The factory builds the cover, the box and the optional frame, and
 * presentPopoverFromPoint records the wanted corner and shows the cover. Each layout pass runs
 * setupView again, which recomputes the box from contentSize_ and origin_, so those two hold the
 * request and are not altered by the fitting.
 */
#include "toolkit/SimplePopupViewController.h"

#include <algorithm>

#include "foundation/DeviceHelper.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationItem.h"
#include "toolkit/ThemedLabelStyle.h"
#include "toolkit/UIView+SelectiveBorders.h"

SimplePopupViewControllerPtr SimplePopupViewController::initWithViewController(const UIViewControllerPtr& controller,
                                                                               CGSize contentSize, bool withBorder) {
    SimplePopupViewControllerPtr popup(new SimplePopupViewController());
    popup->contentSize_ = contentSize;
    popup->viewController_ = controller;
    // Must come first: touchView_ is used just below as the box's parent.
    popup->coverScreen();

    const CGRect box = CGRectMake(0, 0, contentSize.width, contentSize.height);
    popup->contentView_ = std::make_shared<UIView>(box);
    popup->touchView_->addSubview(popup->contentView_);
    if (controller) {
        controller->view()->setFrame(box);
        // The hosted view starts at the box's size and follows it when setupView shrinks the box.
        controller->view()->setAutoresizingMask(PopoverFlexibleSize);
        popup->contentView_->addSubview(controller->view()->self());
    }

    if (withBorder) {
        UIView& content = *popup->contentView_;
        setSelectiveBorderFlag(content, 15);
        ThemePtr theme = currentTheme();
        // Black stands in when there is no current look yet.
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
    ScreenCoverController::viewDidLoad();
    // Skips the set-up if the view loads before the touch catcher exists; the factory does it at
    // its end.
    if (touchView_) {
        setupView();
        addDoneButton();
    }
}

void SimplePopupViewController::viewDidLayoutSubviews() {
    if (touchView_ && !laidOut_) {
        // Setting frames in setupView can trigger another layout pass, and this flag stops that
        // from recursing.
        laidOut_ = true;  // the layout below lays the view out again
        setupView();
        laidOut_ = false;
    }
}

void SimplePopupViewController::addDoneButton() {
    if (!viewController_) return;
    // Weak, because the popup holds the controller, whose navigation item holds this button; a
    // strong capture would close a cycle.
    std::weak_ptr<SimplePopupViewController> weak = std::static_pointer_cast<SimplePopupViewController>(shared_from_this());
    auto done = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Done, [weak](auto&&...) {
        if (auto strong = weak.lock()) strong->dismissPopover();
    });
    // Replaces whatever right bar item the controller had.
    viewController_->navigationItem()->setRightBarButtonItem(done);
}

void SimplePopupViewController::presentPopoverFromPoint(CGPoint point) {
    // Stored before showing, so that layouts from here on use the new corner.
    origin_ = point;
    showCover(1);
}

void SimplePopupViewController::setupView() {
    if (!touchView_) return;
    UIView* popupView = view();
    const double W = parentWidth(), H = parentHeight();
    popupView->setFrame(CGRectMake(0, 0, W, H));
    touchView_->setFrame(popupView->bounds());

    const bool pad = DeviceHelper::isIPAD();
    double height = contentSize_.height;
    // Only a box that is too tall is cut. On an iPad 768 high, 900 becomes 708 but 760 stays;
    // elsewhere the box takes the full height.
    if (height > H) height = pad ? H - 60 : H;
    double width = contentSize_.width;
    if (width > W) width = pad ? W - 20 : W;
    // The pad margins could make the size negative in a very small parent.
    height = std::max(0.0, height);
    width = std::max(0.0, width);

    const CGRect bounds = popupView->bounds();
    double x = origin_.x, y = origin_.y;
    if (origin_.x == 0 && origin_.y == 0) {
        x = CGRectGetMidX(bounds) - width / 2;
        y = CGRectGetMidY(bounds) - height / 2;
    }
    // Shifts the box left by its overhang: x 900 and width 300 in 1024 overhang by 176, giving x
    // 724.
    if (x + width > bounds.size.width) x -= x + width - bounds.size.width;
    // Kept on screen: a box pushed past the left edge or hanging below the bottom moves in.
    x = std::max(x, 0.0);
    if (y + height > bounds.size.height) y = bounds.size.height - height;
    // Applied after the bottom edge, so the top edge wins if both cannot be met.
    y = std::max(y, 0.0);

    contentView_->setFrame(CGRectMake(x, y, width, height));
    contentView_->setNeedsDisplay();
    touchView_->setNeedsDisplay();
    popupView->setNeedsDisplay();
    addDoneButton();
}

void SimplePopupViewController::didDismiss() {
    // The delegate is held weakly; if it is gone, nobody is told.
    if (auto delegate = delegate_.lock()) delegate->SimplePopoverControllerDidDismissPopover(*this);
}
