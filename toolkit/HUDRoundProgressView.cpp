#include "toolkit/HUDRoundProgressView.h"

#include <cmath>

#include "platform/foundation/NSAssert.h"
#include "platform/ui/UIGraphics.h"

HUDRoundProgressView::HUDRoundProgressView() : HUDRoundProgressView(CGRectMake(0, 0, 37, 37)) {}

HUDRoundProgressView::HUDRoundProgressView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

void HUDRoundProgressView::setProgress(float progress) {
    if (progress == progress_) return;
    progress_ = progress;
    setNeedsDisplay();
}

void HUDRoundProgressView::setProgressTintColor(const std::optional<UIColor>& color) {
    NSAssert(color.has_value(), "The color should not be nil.");
    if (*color == progressTintColor_) return;
    progressTintColor_ = *color;
    setNeedsDisplay();
}

void HUDRoundProgressView::setBackgroundTintColor(const std::optional<UIColor>& color) {
    NSAssert(color.has_value(), "The color should not be nil.");
    if (*color == backgroundTintColor_) return;
    backgroundTintColor_ = *color;
    setNeedsDisplay();
}

void HUDRoundProgressView::drawRect(CGRect rect) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect b = bounds();
    const double cx = CGRectGetMidX(b), cy = CGRectGetMidY(b);
    const double start = -M_PI / 2;
    const double end = progress_ * 2 * M_PI + start;
    context->saveGState();
    if (annular_) {
        const double radius = (b.size.width - 2) / 2;
        context->setLineWidth(2);
        context->setLineCap(CGLineCap::Butt);
        context->setStrokeColor(backgroundTintColor_.cgColor());
        context->beginPath();
        context->addArc(cx, cy, radius, start, 2 * M_PI + start);
        context->strokePath();
        context->setLineCap(CGLineCap::Square);
        context->setStrokeColor(progressTintColor_.cgColor());
        context->beginPath();
        context->addArc(cx, cy, radius, start, end);
        context->strokePath();
    } else {
        context->setLineWidth(2);
        context->setStrokeColor(progressTintColor_.cgColor());
        context->strokeEllipseInRect(CGRectInset(b, 1, 1));
        // A pie: the wedge from the centre is filled, so the swept sector reads as done.
        // A zero-length sweep draws nothing (not a full circle).
        if (end > start) {
            context->setBlendMode(CGBlendMode::Copy);
            context->setFillColor(progressTintColor_.cgColor());
            context->beginPath();
            context->moveTo(cx, cy);
            context->addArc(cx, cy, b.size.width / 2 - 2, start, end);
            context->closePath();
            context->fillPath();
        }
    }
    context->restoreGState();
}
