#pragma once

// What a screen shows over itself: one popover and one popup at most, each in its slot. A
// new box takes the place of the last one of its kind; whichever way a box closes, it leaves
// its slot through the same path. The popover's done button is handed on to the screen before
// the box closes. Main queue only.

#include <array>
#include <functional>
#include <memory>

#include "toolkit/PopoverController.h"
#include "toolkit/SimplePopupViewController.h"

class ScreenPopups : public PopoverControllerDelegate,
                     public SimplePopoverControllerDelegate,
                     public std::enable_shared_from_this<ScreenPopups> {
public:
    using DoneTapped = std::function<void(PopoverController&)>;

    // A popover of the controller, this its delegate, held as the open one; `doneTapped` hears
    // of its done button.
    PopoverControllerPtr makePopover(const UIViewControllerPtr& controller, bool doneButton, DoneTapped doneTapped);
    // A popup of the controller, this its delegate, held as the open one.
    SimplePopupViewControllerPtr makePopup(const UIViewControllerPtr& controller, CGSize contentSize, bool withBorder);
    // Closes (animated) and forgets the popover, then the popup, whichever is open.
    void dismiss();

    PopoverControllerPtr popover() const { return std::static_pointer_cast<PopoverController>(open_[popoverSlot]); }
    SimplePopupViewControllerPtr popup() const { return std::static_pointer_cast<SimplePopupViewController>(open_[popupSlot]); }

    void popoverControllerDidDismissPopover(PopoverController& popover) override { closed(popover); }
    void SimplePopoverControllerDidDismissPopover(SimplePopupViewController& popup) override { closed(popup); }
    void closebuttonClicked(PopoverController& popover) override;

private:
    static constexpr std::size_t popoverSlot = 0;
    static constexpr std::size_t popupSlot = 1;

    // Forgets the box when it is the one held; another that closes changes nothing.
    void closed(const ScreenCoverController& box);

    std::array<std::shared_ptr<ScreenCoverController>, 2> open_;
    DoneTapped doneTapped_;
};
