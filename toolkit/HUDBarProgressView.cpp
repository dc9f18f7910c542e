/*
 * Draws the bar in two passes: a rounded outline filled with the remaining colour and optionally
 * stroked, then the progress inside it. The progress shape is built as mirrored top and bottom
 * halves that meet on the midline, and its right end depends on how far the fill has come.
 */
#include "toolkit/HUDBarProgressView.h"

#include <cmath>

#include "platform/ui/UIGraphics.h"
#include "toolkit/PathPen.h"

HUDBarProgressView::HUDBarProgressView() : HUDBarProgressView(CGRectMake(0, 0, 120, 20)) {}

HUDBarProgressView::HUDBarProgressView(CGRect frame) : HUDProgressView(frame) {}

void HUDBarProgressView::setProgressColor(const std::optional<UIColor>& color) {
    setDrawingColor(progressColor_, color);
}

void HUDBarProgressView::setProgressRemainingColor(const std::optional<UIColor>& color) {
    setDrawingColor(progressRemainingColor_, color);
}

void HUDBarProgressView::drawRect(CGRect rect) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const double w = rect.size.width, h = rect.size.height;
    context->saveGState();
    context->setLineWidth(2);
    if (lineColor_) context->setStrokeColor(lineColor_->cgColor());
    context->setFillColor(progressRemainingColor_.cgColor());

    // The outline.
    const double r = h / 2 - 2;
    PathPen pen{*context};
    const auto outline = [&] {
        context->beginPath();
        pen.moveTo(2, h / 2);
        pen.arcTo(2, 2, r + 2, 2, r);
        pen.arcTo(w - 2, 2, w - 2, h / 2, r);
        pen.arcTo(w - 2, h - 2, w - r - 2, h - 2, r);
        pen.arcTo(2, h - 2, 2, h / 2, r);
        context->closePath();
    };
    // Built twice because filling consumes the current path, leaving nothing to stroke.
    outline();
    context->fillPath();
    outline();
    if (lineColor_) context->strokePath();

    // The fill, as a top and a bottom half.
    context->setFillColor(progressColor_.cgColor());
    // Two points less than the outline's radius, which leaves a gap around the fill. At height 20,
    // r is 8 and q is 6.
    const double q = r - 2;
    const double amount = progress() * w;
    if (amount > 0) {
        for (int half = 0; half < 2; ++half) {
            const bool top = half == 0;
            const double edgeY = top ? 4 : h - 4;
            context->beginPath();
            pen.moveTo(4, h / 2);
            pen.arcTo(4, edgeY, q + 4, edgeY, q);
            // The straight stretch, ending in a vertical edge: for 120 by 20 it spans amounts 10
            // to 110, so progress 0.5 ends at 60. Here q + 4 equals h / 2, the midline.
            if (amount >= q + 4 && amount <= w - q - 4) {
                pen.lineTo(amount, edgeY);
                pen.lineTo(amount, q + 4);
            } else if (amount > w - q - 4) {
                // How far the fill reaches into the right cap; an amount of 114 gives x = 4 and an
                // angle of acos(4 / 6), about 0.84.
                const double x = amount - (w - q - 4);
                double angle = std::acos(x / q);
                // Near full, x exceeds q (10 against 6 at progress 1) and acos yields NaN; angle 0
                // completes the cap.
                if (std::isnan(angle)) angle = 0;
                pen.lineTo(w - q - 4, edgeY);
                if (top) pen.arc(w - q - 4, h / 2, q, M_PI, -angle, false);
                else pen.arc(w - q - 4, h / 2, q, -M_PI, angle, true);
                pen.lineTo(amount, h / 2);
            } else {
                // Any smaller positive amount draws the same left cap, whatever its exact value.
                pen.lineTo(q + 4, h / 2);
            }
            context->fillPath();
        }
    }
    context->restoreGState();
}
