/*
 * Styles a text button from the current look and sizes it to its title. The constructor applies
 * the style, so buttons made without initWithTitle get it too.
 */
#include "toolkit/ThemedButton.h"

#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"

ThemedButton::ThemedButton(CGRect frame) : UIButton(frame, UIButtonType::Custom) { initStyle(); }

ThemedButtonPtr ThemedButton::initWithTitle(const std::string& title) {
    ThemePtr theme = QuorAppDelegate::ApplicationDelegate()->currentStyle();
    // Without a look the text counts as 0 wide, giving a 10-point button; a 60-point title gives
    // 70.
    const double width = theme ? theme->buttonTitleFont().sizeOfString(title).width : 0;
    auto button = std::make_shared<ThemedButton>(CGRectMake(0, 0, width + 10, 27));
    button->setTitle(title, UIControlStateNormal);
    return button;
}

void ThemedButton::initStyle() {
    if (ThemePtr theme = QuorAppDelegate::ApplicationDelegate()->currentStyle()) {
        titleLabel()->setFont(theme->buttonTitleFont());
        setTitleColor(theme->buttonTitleColor(), UIControlStateNormal);
        // No background image: the button-border preference is always on.
        setTintColor(theme->buttonTitleColor());
    }
    // Lets a long title shrink if the button is narrower than its text.
    titleLabel()->setAdjustsFontSizeToFitWidth(true);
    setBackgroundColor(UIColor::clearColor());
}
