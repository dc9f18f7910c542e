#pragma once

// A view filled with a horizontal gradient through its colours, evenly spaced, from the
// left edge to the right (the colour picker's brightness bar). Colours are taken as opaque.

#include <vector>

#include "platform/graphics/CGGradient.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIView.h"

class GradientView : public UIView {
public:
    explicit GradientView(CGRect frame = CGRectZero);

    std::string className() const override { return "GradientView"; }

    const std::vector<UIColor>& colors() const { return colors_; }
    // Fewer than two colours, or the colours already shown, change nothing.
    void setColors(const std::vector<UIColor>& colors);
    const CGGradientPtr& gradient() const { return gradient_; }

    void drawRect(CGRect rect) override;

private:
    std::vector<UIColor> colors_;
    CGGradientPtr gradient_;
};
