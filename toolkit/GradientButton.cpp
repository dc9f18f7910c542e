/*
 * Paints a rounded button whose fill, glow, outline and title colours are all worked out from one
 * base colour. The constructor and setType both end in setColor, which stores the base, picks
 * title colours that contrast with it, keeps the two gradient stops and asks for a redraw.
 * drawRect then uses the stored stops and derives the outline and glow from the base on each pass.
 * Highlighting changes no colour: it only swaps the stops while painting.
 */
#include "toolkit/GradientButton.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIGraphics.h"

namespace {

// Single-precision constants widened to double, as the colour rules compare them.
constexpr double f(float v) { return static_cast<double>(v); }

// Adds the same amount to each component and clamps to 0 to 1, leaving alpha alone; a component of
// 0.95 shifted by 0.12 becomes 1. A grey comes back as three equal components.
UIColor shifted(const UIColor& color, double amount) {
    double white = 0, alpha = 1;
    if (color.model() == UIColor::Model::Monochrome && color.getWhite(&white, &alpha)) {
        const double v = std::clamp(white + amount, 0.0, 1.0);
        return UIColor::colorWithRed(v, v, v, alpha);
    }
    double r = 0, g = 0, b = 0;
    color.getRed(&r, &g, &b, &alpha);
    return UIColor::colorWithRed(std::clamp(r + amount, 0.0, 1.0), std::clamp(g + amount, 0.0, 1.0),
                                 std::clamp(b + amount, 0.0, 1.0), alpha);
}

void addRoundedRect(CGContext& context, CGRect r, double radius) {
    context.beginPath();
    context.addRoundedRect(r, radius);
}

}  // namespace

GradientButton::GradientButton(CGRect frame) : UIButton(frame, UIButtonType::Custom) { setup(); }

void GradientButton::setup() {
    setBackgroundColor(UIColor::clearColor());
    setColor(UIColor::colorWithRed(0, f(0.33f), f(0.8f), 1));
    titleLabel()->setShadowOffset({0, -1});
}

UIColor GradientButton::lightenColor(const UIColor& color, float amount) { return shifted(color, f(amount)); }

UIColor GradientButton::darkenColor(const UIColor& color, float amount) { return shifted(color, -f(amount)); }

// Uses the plain mean of the components, with a strict comparison: preset 0 has a mean of 0.85 and
// counts as light, preset 4 about 0.52 and does not.
bool GradientButton::isLightColor(const UIColor& color) {
    double white = 0, alpha = 1;
    if (color.model() == UIColor::Model::Monochrome && color.getWhite(&white, &alpha)) return white > f(0.8f);
    double r = 0, g = 0, b = 0;
    color.getRed(&r, &g, &b, &alpha);
    return (r + g + b) / 3 > f(0.8f);
}

void GradientButton::setColor(const UIColor& color) {
    color_ = color;
    const bool light = isLightColor(color);
    setTitleColor(light ? UIColor::blackColor() : UIColor::whiteColor(), UIControlStateNormal);
    // The shadow takes the opposite shade to the title, so the text stands out on light and dark
    // fills alike.
    titleLabel()->setShadowColor((light ? UIColor::whiteColor() : UIColor::blackColor()).colorWithAlphaComponent(f(0.6f)));
    gradientTop_ = lightenColor(color, 0.12f);
    gradientBottom_ = color;
    setNeedsDisplay();
}

void GradientButton::setType(int type) {
    static const double table[7][3] = {
        {0.85, 0.85, 0.85}, {0, 0.33, 0.8}, {0.18, 0.59, 0.71}, {0.32, 0.64, 0.32},
        {0.97, 0.58, 0.02}, {0.74, 0.21, 0.18}, {0.13, 0.13, 0.13},
    };
    // Must come before the lookup, since the table has only rows 0 to 6.
    if (type < 0 || type > 6) type = 1;
    const double* c = table[type];
    // Each entry is narrowed to float and widened again, so type 1 gives the same components as
    // the colour set in setup().
    setColor(UIColor::colorWithRed(f(float(c[0])), f(float(c[1])), f(float(c[2])), 1));
}

void GradientButton::setHighlighted(bool highlighted) {
    UIButton::setHighlighted(highlighted);
    setNeedsDisplay();
}

void GradientButton::drawRect(CGRect rect) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const double W = bounds().size.width, H = bounds().size.height;
    const UIColor border = darkenColor(color_, 0.06f);
    // Built from the border, so each step clamps in turn: a blue of 0.8 goes to 0.74 and then to
    // 1.
    const UIColor glow = lightenColor(border, 0.5f);
    // The half-point inset keeps a one-point stroke centred on this path wholly inside the bounds.
    const CGRect shape = CGRectMake(0.5, 0.5, W - 1, H - 1);
    const bool highlighted = isHighlighted();

    // The gradient, one row at a time between the two stops; reversed while highlighted.
    context->saveGState();
    addRoundedRect(*context, shape, 6);
    context->clip();
    const CGColor top = (highlighted ? gradientBottom_ : gradientTop_).cgColor();
    const CGColor bottom = (highlighted ? gradientTop_ : gradientBottom_).cgColor();
    // The floor of 1 prevents a division by zero when the height is 1. At height 41 the span is
    // 40, so row 20 gets t = 0.5 and the last row t = 1.
    const double span = std::max(1.0, H - 1);
    for (double y = 0; y < H; y += 1) {
        const double t = std::clamp((y + 0.5 - 0.5) / span, 0.0, 1.0);
        context->setFillColor({top.red + (bottom.red - top.red) * t, top.green + (bottom.green - top.green) * t,
                               top.blue + (bottom.blue - top.blue) * t, top.alpha + (bottom.alpha - top.alpha) * t});
        // Rows run the full width; the clip rounds the corners.
        context->fillRect(CGRectMake(0, y, W, 1));
    }
    context->restoreGState();

    // A soft glow just inside the top edge, in the normal state only.
    if (!highlighted) {
        context->saveGState();
        addRoundedRect(*context, shape, 6);
        context->clip();
        CGColor g = glow.cgColor();
        g.alpha *= 0.6;
        context->setStrokeColor(g);
        context->setLineWidth(1);
        context->beginPath();
        // With width 1 this covers 1.6 to 2.6, just below the outline's 0 to 1.
        context->moveTo(0, 2.1);
        context->lineTo(W, 2.1);
        context->strokePath();
        context->restoreGState();
    }

    context->saveGState();
    context->setStrokeColor(border.cgColor());
    context->setLineWidth(1);
    addRoundedRect(*context, shape, 6);
    context->strokePath();
    context->restoreGState();
}
