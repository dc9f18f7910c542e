#pragma once

// A screen's toolbar, made from a set of button ids (1 to 44): one image button per id set,
// always in the same order, each sending its action by name ("add:", "remove:", ...) to the
// delegate with the button as argument. The delegate (the screen's data controller, or a
// screen that answers the actions itself) is not owned; an action it does not declare is
// ignored. No buttons are kept between shows: each show builds them afresh from the bits.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/BitManager.h"
#include "platform/foundation/Object.h"
#include "platform/ui/UIBarButtonItem.h"
#include "toolkit/ImageButton.h"

class UIViewController;
class ToolBar;
using ToolBarPtr = std::shared_ptr<ToolBar>;

class ToolBar : public Object {
public:
    struct Button {
        std::uint32_t id;
        // A bundle image.
        const char* image;
        // The action sent to the delegate.
        const char* action;
        // The tag of the button and its item: the id, but for filter (39) and mail (40).
        std::int64_t tag;
        // Place in the toolbar, from the left.
        int position;
    };
    // The 43 buttons, by id.
    static std::span<const Button> buttons();
    // The button of that id; nullptr for an id no button has (0, 29, or above 44).
    static const Button* button(std::uint32_t id);

    // Space between two buttons.
    static constexpr double buttonSpacing = 10;

    static ToolBarPtr initWithDelgate(const std::shared_ptr<Object>& delegate);

    const BitManagerPtr& buttonBits() const { return buttonBits_; }
    void setButtonBits(BitManagerPtr bits) { buttonBits_ = std::move(bits); }
    std::shared_ptr<Object> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<Object>& delegate) { delegate_ = delegate; }

    // A new button of that id sending its action to the delegate; nullptr for an id no
    // button has.
    ImageButtonPtr getButton(std::uint32_t id) const;
    // One new button per id set, in position order, with a 10-point fixed space between each
    // two (on systems from 11).
    std::vector<UIBarButtonItemPtr> createButtons() const;
    // Shows the buttons, then a flexible space, as the controller's toolbar items on its
    // navigation controller's toolbar; hides that toolbar when there are none.
    void ShowToolBar(UIViewController& controller) const;
    // Puts the buttons, marked as top-bar buttons, then a flexible space, at the right of the
    // controller's navigation item, when there is at least one.
    void showTopBar(UIViewController& controller) const;

private:
    BitManagerPtr buttonBits_;
    std::weak_ptr<Object> delegate_;
};
