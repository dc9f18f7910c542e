/*
 * Draws one mark around a given centre, the fill first and the outline over it; either may be
 * absent.
 */
#pragma once

// The mark drawn at each point of a scatter plot: an ellipse of a size, filled and outlined.

#include <optional>

#include "platform/chart/ChartFill.h"
#include "platform/chart/ChartLineStyle.h"
#include "platform/graphics/CGContext.h"

struct ChartPlotSymbol {
    CGSize size{5, 5};
    std::optional<ChartFill> fill;
    std::optional<ChartLineStyle> lineStyle = ChartLineStyle{};

    // The defaults: 5 by 5, outlined, not filled.
    static ChartPlotSymbol ellipsePlotSymbol() { return {}; }

    void renderInContext(CGContext& context, CGPoint center) const {
        // Centred on the point: width 5 at x 10 spans 7.5 to 12.5.
        CGRect r{{center.x - size.width / 2, center.y - size.height / 2}, size};
        if (fill) {
            if (fill->color()) {
                context.setFillColor(fill->color()->cgColor());
                context.fillEllipseInRect(r);
            } else {
                // A fill without a plain colour paints through a path, so one is built first.
                context.beginPath();
                context.addArc(center.x, center.y, size.width / 2, 0, 2 * M_PI);
                fill->fillPathInContext(context, r);
            }
        }
        if (lineStyle) {
            lineStyle->setLineStyleInContext(context);
            context.strokeEllipseInRect(r);
        }
    }
};
