/*
 * Paints a path with the gradient if one is set, else with the solid colour; the factory functions
 * set one of the two. The caller builds the path first and must build it again for a later stroke
 * or fill, as painting uses it up.
 */
#include "platform/chart/ChartFill.h"

ChartFill ChartFill::fillWithColor(const ChartColor& color) {
    ChartFill fill;
    fill.color_ = color;
    return fill;
}

ChartFill ChartFill::fillWithGradient(const ChartGradient& gradient) {
    ChartFill fill;
    fill.gradient_ = gradient;
    return fill;
}

ChartColor ChartFill::representativeColor() const {
    if (color_) return *color_;
    if (gradient_ && !gradient_->stops().empty()) return gradient_->stops().front().color;
    return ChartColor::clearColor();
}

void ChartFill::fillRect(CGContext& context, CGRect rect) const {
    context.beginPath();
    context.addRect(rect);
    fillPathInContext(context, rect);
}

void ChartFill::fillPathInContext(CGContext& context, CGRect rect) const {
    if (gradient_) {
        gradient_->fillPathInContext(context, rect);
    } else if (color_) {
        context.setFillColor(color_->cgColor());
        context.fillPath();
    } else {
        // Nothing to paint, but the path is still dropped, so it can't join the caller's next one.
        context.beginPath();
    }
}
