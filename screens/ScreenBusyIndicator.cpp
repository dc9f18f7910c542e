/*
 * Counts overlapping busy periods so that only the first start and the last end touch the
 * indicator and the bars.
 */
#include "screens/ScreenBusyIndicator.h"

#include "foundation/OrietnationViewController.h"
#include "foundation/Theme.h"
#include "platform/ui/UINavigationController.h"

ScreenBusyIndicator::~ScreenBusyIndicator() {
    if (count_ > 0) enableBars(true);
}

void ScreenBusyIndicator::start(OrietnationViewController& screen) {
    if (count_ == 0) {
        HUD_ = ProgressHUD::showHUDAddedTo(screen.view(), true);
        if (auto style = screen.currentStyle()) HUD_->setContentColor(style->imageColor());
        HUD_->bezelView()->setColor(UIColor::clearColor());
        HUD_->bezelView()->setStyle(0);
        UINavigationController* navigation = screen.navigationController();
        // Held weakly, so being busy does not prolong the controller's life. Without one,
        // enableBars does nothing.
        navigation_ = navigation ? navigation->self() : nullptr;
        enableBars(false);
    }
    ++count_;
}

void ScreenBusyIndicator::end() {
    // Zero is tested first because the unsigned count would wrap below it. From 2, one end leaves
    // 1 and returns; the next reaches 0 and goes on.
    if (count_ == 0 || --count_ > 0) return;
    enableBars(true);
    if (HUD_) HUD_->hideAnimated(true);
    HUD_ = nullptr;
}

void ScreenBusyIndicator::endAll() {
    if (count_ == 0) return;
    // Makes the following end the last one, so 3 outstanding starts close in one pass.
    count_ = 1;
    end();
}

void ScreenBusyIndicator::enableBars(bool enabled) {
    // The bars of the stack the screen was on when it became busy, wherever it is now.
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(navigation_.lock());
    if (!navigation) return;
    navigation->navigationBar()->setUserInteractionEnabled(enabled);
    navigation->toolbar()->setUserInteractionEnabled(enabled);
}
