/*
 * Each box made here reports its events back to this object, which empties the matching slot on
 * closing and passes the done button to the screen's callback.
 */
#include "screens/ScreenPopups.h"

// The object must already be owned by a shared_ptr, or weak_from_this gives an empty delegate.
PopoverControllerPtr ScreenPopups::makePopover(const UIViewControllerPtr& controller, bool doneButton, DoneTapped doneTapped) {
    PopoverControllerPtr popover = PopoverController::initWithViewController(controller, weak_from_this(), doneButton);
    open_[popoverSlot] = popover;
    doneTapped_ = std::move(doneTapped);
    return popover;
}

SimplePopupViewControllerPtr ScreenPopups::makePopup(const UIViewControllerPtr& controller, CGSize contentSize, bool withBorder) {
    SimplePopupViewControllerPtr popup = SimplePopupViewController::initWithViewController(controller, contentSize, withBorder);
    popup->setDelegate(weak_from_this());
    open_[popupSlot] = popup;
    return popup;
}

// Each box is moved out before it is dismissed, so a closing report arriving meanwhile finds the
// slot already empty.
void ScreenPopups::dismiss() {
    for (std::shared_ptr<ScreenCoverController>& slot : open_)
        if (std::shared_ptr<ScreenCoverController> box = std::move(slot)) box->dismissPopoverAnimated(true);
}

void ScreenPopups::closebuttonClicked(PopoverController& popover) {
    if (doneTapped_) doneTapped_(popover);
}

void ScreenPopups::closed(const ScreenCoverController& box) {
    for (std::shared_ptr<ScreenCoverController>& slot : open_)
        if (slot.get() == &box) slot.reset();
}
