#pragma once

// The mapping between data values and the plot area: an x range and a y range over the
// plot area's rectangle (y grows upwards in data, downwards on screen). Range changes go
// through the delegate; with user interaction allowed, dragging moves the ranges.

#include <memory>
#include <utility>
#include <vector>

#include "platform/chart/ChartPlotRange.h"
#include "platform/chart/ChartPlotSpaceDelegate.h"
#include "platform/graphics/CGGeometry.h"

class ChartPlot;

class ChartXYPlotSpace {
public:
    ChartXYPlotSpace() = default;

    const ChartPlotRange& xRange() const { return xRange_; }
    const ChartPlotRange& yRange() const { return yRange_; }
    // Both pass through the delegate's plotSpaceWillChangePlotRangeTo first.
    void setXRange(ChartPlotRange range) { setPlotRange(range, ChartCoordinate::X); }
    void setYRange(ChartPlotRange range) { setPlotRange(range, ChartCoordinate::Y); }
    void setPlotRange(ChartPlotRange range, ChartCoordinate coordinate);
    const ChartPlotRange& plotRangeForCoordinate(ChartCoordinate coordinate) const {
        return coordinate == ChartCoordinate::X ? xRange_ : yRange_;
    }

    bool allowsUserInteraction() const { return allowsUserInteraction_; }
    void setAllowsUserInteraction(bool allows) { allowsUserInteraction_ = allows; }
    void setDelegate(std::weak_ptr<ChartPlotSpaceDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ChartPlotSpaceDelegate> delegate() const { return delegate_.lock(); }

    // Ranges that hold every value of the plots (a range with no extent grows to 1 about it).
    void scaleToFitPlots(const std::vector<std::shared_ptr<ChartPlot>>& plots);

    // The plot area in the graph's coordinates; the graph sets it at each layout.
    CGRect plotAreaBounds() const { return plotArea_; }
    void setPlotAreaBounds(CGRect bounds) { plotArea_ = bounds; }
    // Data to the graph's coordinates, and back.
    double viewCoordinateForPlotValue(double value, ChartCoordinate coordinate) const;
    CGPoint viewPointForPlotPoint(double x, double y) const {
        return {viewCoordinateForPlotValue(x, ChartCoordinate::X), viewCoordinateForPlotValue(y, ChartCoordinate::Y)};
    }
    // A point of the plot area (origin at its top left) in data values.
    std::pair<double, double> plotPointForPlotAreaViewPoint(CGPoint point) const;

    // Pointing, in the graph's coordinates; answers whether the plot space took it.
    bool pointingDeviceDownEvent(CGPoint point);
    bool pointingDeviceDraggedEvent(CGPoint point);
    bool pointingDeviceUpEvent(CGPoint point);

private:
    ChartPlotRange xRange_{0, 1};
    ChartPlotRange yRange_{0, 1};
    bool allowsUserInteraction_ = false;
    std::weak_ptr<ChartPlotSpaceDelegate> delegate_;
    CGRect plotArea_;
    bool dragging_ = false;
    CGPoint lastDragPoint_;
};
