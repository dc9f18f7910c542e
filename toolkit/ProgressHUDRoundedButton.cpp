/*
 * Gives the button its outline, pill shape and extra width, and ties its colours together: a new
 * title colour also refreshes the highlight background and the border.
 */
#include "toolkit/ProgressHUDRoundedButton.h"

#include <cmath>

ProgressHUDRoundedButton::ProgressHUDRoundedButton(CGRect frame) : UIButton(frame, UIButtonType::Custom) {
    layer()->setBorderWidth(1);
}

CGSize ProgressHUDRoundedButton::intrinsicContentSize() const {
    if (allControlEvents() == 0) return {0, 0};
    CGSize size = sizeThatFits({0, 0});
    // Leaves 10 points on each side of a centred title, clear of the round ends.
    size.width += 20;
    return size;
}

void ProgressHUDRoundedButton::layoutSubviews() {
    UIButton::layoutSubviews();
    // Follows each layout, as the radius depends on the height: 27 points give 14.
    layer()->setCornerRadius(std::ceil(bounds().size.height / 2));
}

void ProgressHUDRoundedButton::setTitleColor(std::optional<UIColor> color, unsigned state) {
    UIButton::setTitleColor(color, state);
    setHighlighted(isHighlighted());
    layer()->setBorderColor(color);
}

void ProgressHUDRoundedButton::setHighlighted(bool highlighted) {
    UIButton::setHighlighted(highlighted);
    std::optional<UIColor> base = titleColorForState(UIControlStateSelected);
    setBackgroundColor(highlighted && base ? base->colorWithAlphaComponent(0.1) : UIColor::clearColor());
}
