/*
 * Keeps the visible x and y ranges and maps values to points and back over the plot area. Setting,
 * fitting and dragging all end in setPlotRange, where the delegate can change the range. A drag is
 * a small state machine: a down inside the area starts it, each move shifts the ranges by the step
 * since the last point, and an up ends it.
 */
#include "platform/chart/ChartXYPlotSpace.h"

#include <cmath>
#include <optional>

#include "platform/chart/ChartPlot.h"

void ChartXYPlotSpace::setPlotRange(ChartPlotRange range, ChartCoordinate coordinate) {
    if (auto d = delegate()) range = d->plotSpaceWillChangePlotRangeTo(*this, range, coordinate);
    // Checked after the delegate, so its answer is tested too; a range that is not finite leaves
    // the old one in place.
    if (!std::isfinite(range.location) || !std::isfinite(range.length)) return;
    (coordinate == ChartCoordinate::X ? xRange_ : yRange_) = range;
}

void ChartXYPlotSpace::scaleToFitPlots(const std::vector<std::shared_ptr<ChartPlot>>& plots) {
    for (ChartCoordinate coordinate : {ChartCoordinate::X, ChartCoordinate::Y}) {
        std::optional<ChartPlotRange> all;
        for (const auto& plot : plots) {
            if (!plot) continue;
            auto range = plot->plotRangeForCoordinate(coordinate);
            if (!range) continue;
            if (all) all->unionPlotRange(*range);
            else all = range;
        }
        // No plot gave a range for this coordinate, so the current one stays.
        if (!all) continue;
        // A single value of 5 becomes the range 4.5 to 5.5.
        if (all->length == 0) all = ChartPlotRange{all->location - 0.5, 1};
        setPlotRange(*all, coordinate);
    }
}

double ChartXYPlotSpace::viewCoordinateForPlotValue(double value, ChartCoordinate coordinate) const {
    const ChartPlotRange& range = plotRangeForCoordinate(coordinate);
    // With the range 0 to 10 and an area at x 20, 200 wide, the value 5 gives the fraction 0.5 and
    // x 120. A range without length puts every value at its start.
    double fraction = range.length != 0 ? (value - range.location) / range.length : 0;
    if (coordinate == ChartCoordinate::X) return plotArea_.origin.x + fraction * plotArea_.size.width;
    return plotArea_.origin.y + plotArea_.size.height - fraction * plotArea_.size.height;
}

std::pair<double, double> ChartXYPlotSpace::plotPointForPlotAreaViewPoint(CGPoint point) const {
    double fx = plotArea_.size.width > 0 ? point.x / plotArea_.size.width : 0;
    double fy = plotArea_.size.height > 0 ? (plotArea_.size.height - point.y) / plotArea_.size.height : 0;
    return {xRange_.location + fx * xRange_.length, yRange_.location + fy * yRange_.length};
}

bool ChartXYPlotSpace::pointingDeviceDownEvent(CGPoint point) {
    if (!allowsUserInteraction_) return false;
    if (auto d = delegate(); d && !d->plotSpaceShouldHandlePointingDeviceDownEvent(*this, point)) return false;
    if (!CGRectContainsPoint(plotArea_, point)) return false;
    dragging_ = true;
    lastDragPoint_ = point;
    return true;
}

bool ChartXYPlotSpace::pointingDeviceDraggedEvent(CGPoint point) {
    if (!allowsUserInteraction_) return false;
    if (auto d = delegate(); d && !d->plotSpaceShouldHandlePointingDeviceDraggedEvent(*this, point)) return false;
    if (!dragging_) return false;
    // The data under the finger stays under it: the ranges move against the drag.
    double dx = point.x - lastDragPoint_.x, dy = point.y - lastDragPoint_.y;
    // Moved on before the ranges are set, so each step counts once even if the delegate holds a
    // range back.
    lastDragPoint_ = point;
    if (plotArea_.size.width > 0) {
        ChartPlotRange x = xRange_;
        // 20 points to the right over a width of 200 with a length of 10 lowers the location by 1.
        x.location -= dx / plotArea_.size.width * x.length;
        setXRange(x);
    }
    if (plotArea_.size.height > 0) {
        ChartPlotRange y = yRange_;
        // Plus here, because y grows downwards on screen and upwards in data.
        y.location += dy / plotArea_.size.height * y.length;
        setYRange(y);
    }
    return true;
}

bool ChartXYPlotSpace::pointingDeviceUpEvent(CGPoint point) {
    if (!allowsUserInteraction_) return false;
    bool wasDragging = dragging_;
    // Cleared before the delegate is asked, so its refusal cannot leave the drag running.
    dragging_ = false;
    if (auto d = delegate(); d && !d->plotSpaceShouldHandlePointingDeviceUpEvent(*this, point)) return false;
    return wasDragging;
}
