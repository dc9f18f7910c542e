/*
 * Builds a ready button in one call: frame and tag, then the icon, then the action. The theme's
 * colour is read at creation and painted into the icon, not looked up again here.
 */
#include "foundation/UIImageButton.h"

#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "foundation/UIColor+Palette.h"
#include "foundation/UIImage+Themed.h"

UIImageButtonPtr UIImageButton::initWithColorImage(const std::string& image, UIControl::Action action, std::int64_t tag,
                                                   CGRect frame) {
    auto button = std::make_shared<UIImageButton>(frame);
    button->setTag(tag);
    const auto delegate = QuorAppDelegate::ApplicationDelegate();
    // Without a theme yet: white, the button colour over every bar colour but "White".
    const UIColor tint = delegate->currentStyle() ? delegate->currentStyle()->buttonTitleColor() : UIColor::whiteColor();
    // For an icon the bundle lacks, maskImage notes the name and gives nullptr.
    button->setImage(maskImage(image, tint), UIControlStateNormal);
    if (action) button->addTarget(std::move(action), UIControlEventTouchUpInside);
    return button;
}
