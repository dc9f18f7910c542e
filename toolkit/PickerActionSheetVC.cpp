/*
 * Holds the sheet for its window and starts the slide-in from whichever comes last, the sheet
 * being set or the view getting ready to appear. Both paths end in presentActionSheetAnimated,
 * which does nothing until sheet and loaded view are there, or once the sheet is presented.
 */
#include "toolkit/PickerActionSheetVC.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"

void PickerActionSheetVC::setActionSheet(PickerActionSheetPtr actionSheet) {
    if (actionSheet == actionSheet_) return;
    if (actionSheet_ && actionSheet_->presented()) actionSheet_->dismissWithClickedButtonIndex(0, true);
    actionSheet_ = std::move(actionSheet);
    presentActionSheetAnimated(true);
}

void PickerActionSheetVC::presentActionSheetAnimated(bool animated) {
    if (!actionSheet_ || !isViewLoaded() || actionSheet_->presented()) return;
    // The frame comes first: the sheet must already reach below the view by the content's height
    // when the slide moves it up.
    actionSheet_->configureFrameForBounds(view()->bounds());
    actionSheet_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(actionSheet_);
    actionSheet_->showInContainerViewAnimated(animated);
}

void PickerActionSheetVC::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::clearColor());
    setView(view);
}

void PickerActionSheetVC::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    presentActionSheetAnimated(true);
}

bool PickerActionSheetVC::prefersStatusBarHidden() const { return UIApplication::sharedApplication().isStatusBarHidden(); }
