/*
 * Builds a bar item around a custom button sized to its tinted icon.
 */
#include "toolkit/ImageButton.h"

#include "foundation/UIImage+Themed.h"
#include "toolkit/ThemedLabelStyle.h"

ImageButtonPtr ImageButton::initWithColorImage(const std::string& imageName, std::function<void(UIControl&)> action,
                                               std::int64_t tag) {
    ThemePtr theme = currentTheme();
    // Without a current theme the icon is white.
    UIImagePtr image = maskImage(imageName, theme ? theme->buttonTitleColor() : UIColor::whiteColor());
    auto item = std::make_shared<ImageButton>();
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTag(tag);
    button->setImage(image, UIControlStateNormal);
    // A missing image leaves an empty, zero-size button rather than a crash.
    const CGSize size = image ? image->size() : CGSize{0, 0};
    button->setFrame(CGRectMake(0, 0, size.width, size.height));
    item->button_ = button;
    item->setCustomView(button);
    item->setTag(tag);
    // The action goes on the button because a bar item with a custom view does not handle taps
    // itself. An empty action adds no target.
    if (action) button->addTarget(std::move(action), UIControlEventTouchUpInside);
    return item;
}
