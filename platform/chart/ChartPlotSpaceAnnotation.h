#pragma once

// A layer pinned to a data point of a plot space: its content centred on the point, moved
// by a displacement (x right, y up).

#include <memory>
#include <utility>

#include "platform/chart/ChartTextLayer.h"
#include "platform/graphics/CGContext.h"

class ChartXYPlotSpace;

class ChartPlotSpaceAnnotation {
public:
    ChartPlotSpaceAnnotation(std::weak_ptr<ChartXYPlotSpace> plotSpace, std::pair<double, double> anchorPlotPoint)
        : plotSpace_(std::move(plotSpace)), anchor_(anchorPlotPoint) {}

    std::pair<double, double> anchorPlotPoint() const { return anchor_; }
    const ChartTextLayerPtr& contentLayer() const { return content_; }
    void setContentLayer(ChartTextLayerPtr layer) { content_ = std::move(layer); }
    CGPoint displacement() const { return displacement_; }
    void setDisplacement(CGPoint displacement) { displacement_ = displacement; }

    // Where the content's centre goes, in the graph's coordinates.
    CGPoint contentPosition() const;
    void drawInContext(CGContext& context) const;

private:
    std::weak_ptr<ChartXYPlotSpace> plotSpace_;
    std::pair<double, double> anchor_;
    ChartTextLayerPtr content_;
    CGPoint displacement_;
};

using ChartPlotSpaceAnnotationPtr = std::shared_ptr<ChartPlotSpaceAnnotation>;
