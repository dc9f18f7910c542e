#pragma once

// A rounded button filled with a vertical gradient from a lighter shade of its colour down
// to the colour, with a darker outline and a soft glow along the top edge.

#include <optional>

#include "platform/ui/UIButton.h"

class GradientButton : public UIButton {
public:
    explicit GradientButton(CGRect frame = CGRectZero);

    std::string className() const override { return "GradientButton"; }

    const UIColor& color() const { return color_; }
    void setColor(const UIColor& color);
    // One of seven preset colours (0 to 6); anything else gives the colour of type 1.
    void setType(int type);
    // The two stops of the fill: top and bottom.
    const UIColor& gradientTop() const { return gradientTop_; }
    const UIColor& gradientBottom() const { return gradientBottom_; }

    void setHighlighted(bool highlighted) override;
    void drawRect(CGRect rect) override;

    static UIColor lightenColor(const UIColor& color, float amount);
    static UIColor darkenColor(const UIColor& color, float amount);
    static bool isLightColor(const UIColor& color);

private:
    void setup();

    UIColor color_;
    UIColor gradientTop_;
    UIColor gradientBottom_;
};
