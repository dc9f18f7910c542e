#pragma once

// What a plot space asks the chart before its ranges change and when the user points at it.
// The pointing answers say whether the plot space goes on with its own handling (dragging
// the ranges); every default lets it.

#include <optional>

#include "platform/chart/ChartPlotRange.h"
#include "platform/graphics/CGGeometry.h"

class ChartXYPlotSpace;

class ChartPlotSpaceDelegate {
public:
    virtual ~ChartPlotSpaceDelegate() = default;
    // The range to use instead of the proposed one.
    virtual ChartPlotRange plotSpaceWillChangePlotRangeTo(ChartXYPlotSpace& space, ChartPlotRange proposed,
                                                          ChartCoordinate coordinate) {
        return proposed;
    }
    // Points in the graph's coordinates.
    virtual bool plotSpaceShouldHandlePointingDeviceDownEvent(ChartXYPlotSpace& space, CGPoint point) { return true; }
    virtual bool plotSpaceShouldHandlePointingDeviceDraggedEvent(ChartXYPlotSpace& space, CGPoint point) { return true; }
    virtual bool plotSpaceShouldHandlePointingDeviceUpEvent(ChartXYPlotSpace& space, CGPoint point) { return true; }
};
