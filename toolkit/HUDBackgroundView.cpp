/*
 * Keeps a view's background colour and an optional frosted subview in step with its style
 * settings. Changes of style or blur style rebuild the subview through one method, while a colour
 * change only resets the background beneath it.
 */
#include "toolkit/HUDBackgroundView.h"

#include "platform/foundation/NSAssert.h"

namespace {

// What the frosted surface looks like over the content, by blur style (0 extra light,
// 1 light, 2 dark).
UIColor frostFor(int blurStyle) {
    switch (blurStyle) {
    case 0: return UIColor::colorWithWhite(0.97, 0.8);
    case 2: return UIColor::colorWithWhite(0.11, 0.73);
    default: return UIColor::colorWithWhite(0.97, 0.6);
    }
}

}  // namespace

HUDBackgroundView::HUDBackgroundView(CGRect frame) : UIView(frame) {
    setClipsToBounds(true);
    // Needed here because the setters return early when given the default values, so the initial
    // frosted layer would otherwise not be built.
    updateForBackgroundStyle();
}

void HUDBackgroundView::setStyle(int style) {
    if (style == style_) return;
    style_ = style;
    updateForBackgroundStyle();
}

void HUDBackgroundView::setBlurEffectStyle(int style) {
    if (style == blurEffectStyle_) return;
    blurEffectStyle_ = style;
    updateForBackgroundStyle();
}

void HUDBackgroundView::setColor(const std::optional<UIColor>& color) {
    NSAssert(color.has_value(), "The color should not be nil.");
    if (*color == color_) return;
    color_ = *color;
    setBackgroundColor(color_);
}

void HUDBackgroundView::updateForBackgroundStyle() {
    // The old layer goes first, so repeated updates never stack two.
    if (effectView_) effectView_->removeFromSuperview();
    effectView_.reset();
    if (style_ == 1) {
        effectView_ = std::make_shared<UIView>(bounds());
        effectView_->setBackgroundColor(frostFor(blurEffectStyle_));
        effectView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        effectView_->setUserInteractionEnabled(false);
        // Index 0 keeps the frost behind any other subviews.
        insertSubview(effectView_, 0);
    }
    setBackgroundColor(color_);
}
