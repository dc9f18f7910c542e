/*
 * Builds a themed bar button and a segmented control, each wired to a caller's action for its own
 * control event.
 */
#include "toolkit/Theme+Controls.h"

#include "toolkit/ThemedButton.h"

UIBarButtonItemPtr createBarButtonItemWithTitle(const Theme&, const std::string& title, std::function<void(UIControl&)> action) {
    ThemedButtonPtr button = ThemedButton::initWithTitle(title);
    // An empty action is not attached, so the control still appears but calls nothing.
    if (action) button->addTarget(std::move(action), UIControlEventTouchUpInside);
    return UIBarButtonItem::initWithCustomView(button);
}

std::shared_ptr<SegmentedButton> createSegmentedControlWithItems(const Theme&, std::vector<std::string> items,
                                                                 std::function<void(UIControl&)> action) {
    auto control = std::make_shared<SegmentedButton>(std::move(items));
    // Fires on a change of value rather than on a touch.
    if (action) control->addTarget(std::move(action), UIControlEventValueChanged);
    return control;
}
