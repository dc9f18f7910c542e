/*
 * Draws progress clockwise from the top in one of two forms: a ring stroked over a full background
 * ring, or a pie inside a thin circle. Both share the same start and end angles, and the
 * background tint is used by the ring form only.
 */
#include "toolkit/HUDRoundProgressView.h"

#include <cmath>

#include "platform/ui/UIGraphics.h"

HUDRoundProgressView::HUDRoundProgressView() : HUDRoundProgressView(CGRectMake(0, 0, 37, 37)) {}

HUDRoundProgressView::HUDRoundProgressView(CGRect frame) : HUDProgressView(frame) {}

void HUDRoundProgressView::setProgressTintColor(const std::optional<UIColor>& color) {
    setDrawingColor(progressTintColor_, color);
}

void HUDRoundProgressView::setBackgroundTintColor(const std::optional<UIColor>& color) {
    setDrawingColor(backgroundTintColor_, color);
}

void HUDRoundProgressView::drawRect(CGRect rect) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect b = bounds();
    const double cx = CGRectGetMidX(b), cy = CGRectGetMidY(b);
    const double start = -M_PI / 2;
    // A quarter of progress gives end = 0, which is three o'clock.
    const double end = progress() * 2 * M_PI + start;
    context->saveGState();
    if (annular_) {
        // Half the line width stays inside the edge: at width 37 the radius is 17.5 and the stroke
        // reaches 18.5.
        const double radius = (b.size.width - 2) / 2;
        context->setLineWidth(2);
        context->setLineCap(CGLineCap::Butt);
        context->setStrokeColor(backgroundTintColor_.cgColor());
        context->beginPath();
        context->addArc(cx, cy, radius, start, 2 * M_PI + start);
        context->strokePath();
        // Square caps extend the arc by one point, half the line width, at each end.
        context->setLineCap(CGLineCap::Square);
        context->setStrokeColor(progressTintColor_.cgColor());
        context->beginPath();
        context->addArc(cx, cy, radius, start, end);
        context->strokePath();
    } else {
        context->setLineWidth(2);
        context->setStrokeColor(progressTintColor_.cgColor());
        // The inset of 1 keeps the two-point stroke within the bounds.
        context->strokeEllipseInRect(CGRectInset(b, 1, 1));
        // A pie: the wedge from the centre is filled, so the swept sector reads as done.
        // A zero-length sweep draws nothing (not a full circle).
        if (end > start) {
            // Copy replaces the pixels beneath instead of blending, so a translucent tint keeps
            // its own alpha.
            context->setBlendMode(CGBlendMode::Copy);
            context->setFillColor(progressTintColor_.cgColor());
            context->beginPath();
            context->moveTo(cx, cy);
            // At width 37 this is 16.5, exactly the inner edge of the circle's stroke, so the
            // wedge meets it without overlapping.
            context->addArc(cx, cy, b.size.width / 2 - 2, start, end);
            context->closePath();
            context->fillPath();
        }
    }
    context->restoreGState();
}
