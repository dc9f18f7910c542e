#pragma once

// The surface of the busy indicator's panel and of the full-size view behind it: a solid
// colour (style 0) or a frosted surface (style 1).

#include <memory>
#include <optional>

#include "platform/ui/UIView.h"

class HUDBackgroundView : public UIView {
public:
    explicit HUDBackgroundView(CGRect frame = CGRectZero);

    std::string className() const override { return "HUDBackgroundView"; }
    CGSize intrinsicContentSize() const { return {0, 0}; }

    int style() const { return style_; }
    void setStyle(int style);
    int blurEffectStyle() const { return blurEffectStyle_; }
    void setBlurEffectStyle(int style);
    UIColor color() const { return color_; }
    // nil is a caller's error.
    void setColor(const std::optional<UIColor>& color);
    // The frosted layer, present in style 1 only.
    UIView* effectView() const { return effectView_.get(); }

private:
    void updateForBackgroundStyle();

    int style_ = 1;
    int blurEffectStyle_ = 1;
    UIColor color_ = UIColor::colorWithWhite(0.8, 0.6);
    UIViewPtr effectView_;
};
