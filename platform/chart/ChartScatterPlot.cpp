/*
 * Works out the records' view points anew for each drawing and each hit test, so both follow the
 * space they are given. Records without two finite numbers are passed over throughout. The base
 * class keeps the label boxes and hands over a tap once no label has taken it.
 */
#include "platform/chart/ChartScatterPlot.h"

#include <cmath>

#include "platform/chart/ChartXYPlotSpace.h"

// Both vectors stay in step with the record indexes; where present is false the point is only a
// placeholder.
void ChartScatterPlot::viewPoints(const ChartXYPlotSpace& space, std::vector<CGPoint>& points, std::vector<bool>& present) {
    std::size_t n = numberOfRecords();
    points.assign(n, {});
    present.assign(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        double x = cachedNumber(0, i), y = cachedNumber(1, i);
        present[i] = std::isfinite(x) && std::isfinite(y);
        if (present[i]) points[i] = space.viewPointForPlotPoint(x, y);
    }
}

void ChartScatterPlot::drawInContext(CGContext& context, const ChartXYPlotSpace& space) {
    if (isHidden()) return;
    std::vector<CGPoint> points;
    std::vector<bool> present;
    viewPoints(space, points, present);
    std::size_t n = points.size();
    if (dataLineStyle_ && dataLineStyle_->lineWidth > 0) {
        // One path; a gap in the data breaks the line.
        context.beginPath();
        // True while the previous record had a point. With records 0, 1 and 3 present, the line
        // joins 0 to 1 and record 3 starts a new piece without a segment.
        bool open = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!present[i]) {
                open = false;
                continue;
            }
            if (open) context.lineTo(points[i].x, points[i].y);
            else context.moveTo(points[i].x, points[i].y);
            open = true;
        }
        dataLineStyle_->setLineStyleInContext(context);
        context.strokePath();
    }
    if (plotSymbol_)
        for (std::size_t i = 0; i < n; ++i)
            if (present[i]) plotSymbol_->renderInContext(context, points[i]);
}

void ChartScatterPlot::drawLabelsInContext(CGContext& context, const ChartXYPlotSpace& space) {
    // Comes before the hidden test, so a hidden plot drops its old label boxes.
    beginDrawingLabels();
    if (isHidden()) return;
    std::vector<CGPoint> points;
    std::vector<bool> present;
    viewPoints(space, points, present);
    std::size_t n = points.size();
    double lift = plotSymbol_ ? plotSymbol_->size.height / 2 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!present[i]) continue;
        // The label's bottom centre sits above the symbol: y 100, symbol height 10 and offset 4
        // give 91.
        drawDataLabel(context, i, {points[i].x, points[i].y - lift - labelOffset()}, {0.5, 1}, labelRotation());
    }
}

std::optional<std::size_t> ChartScatterPlot::indexOfVisiblePointClosestToPoint(CGPoint point, const ChartXYPlotSpace& space) {
    std::optional<std::size_t> best;
    double bestDistance = 0;
    // Half the symbol's longer side plus the margin: 2.5 + 10 = 12.5 for a 5 by 5 symbol; the
    // margin alone without one.
    double reach = (plotSymbol_ ? std::max(plotSymbol_->size.width, plotSymbol_->size.height) / 2 : 0) + hitMargin_;
    for (std::size_t i = 0, n = numberOfRecords(); i < n; ++i) {
        double x = cachedNumber(0, i), y = cachedNumber(1, i);
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        CGPoint p = space.viewPointForPlotPoint(x, y);
        double d = std::hypot(p.x - point.x, p.y - point.y);
        // Strictly nearer, so of two equally near records the earlier wins.
        if (d <= reach && (!best || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool ChartScatterPlot::handleTapOnParts(CGPoint point, const ChartXYPlotSpace& space) {
    auto d = delegate();
    if (!d) return false;
    auto index = indexOfVisiblePointClosestToPoint(point, space);
    return index && d->scatterPlotPlotSymbolWasSelectedAtRecordIndex(*this, *index);
}
