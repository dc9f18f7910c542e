/*
 * Makes one axis for each coordinate and holds both, so a graph can hand them out by reference for
 * as long as the set lives.
 */
#pragma once

// The two axes of an x-y graph.

#include <memory>

#include "platform/chart/ChartXYAxis.h"

class ChartXYAxisSet {
public:
    ChartXYAxisSet()
        : x_(std::make_shared<ChartXYAxis>(ChartCoordinate::X)), y_(std::make_shared<ChartXYAxis>(ChartCoordinate::Y)) {}
    ChartXYAxis& xAxis() const { return *x_; }
    ChartXYAxis& yAxis() const { return *y_; }

private:
    ChartXYAxisPtr x_;
    ChartXYAxisPtr y_;
};

using ChartXYAxisSetPtr = std::shared_ptr<ChartXYAxisSet>;
