#pragma once

// The area the plots draw in: a fill and the annotations pinned to its data points.

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/chart/ChartFill.h"
#include "platform/chart/ChartPlotSpaceAnnotation.h"

class ChartPlotArea {
public:
    const std::optional<ChartFill>& fill() const { return fill_; }
    void setFill(std::optional<ChartFill> fill) { fill_ = std::move(fill); }

    void addAnnotation(ChartPlotSpaceAnnotationPtr annotation) {
        if (annotation) annotations_.push_back(std::move(annotation));
    }
    void removeAnnotation(const ChartPlotSpaceAnnotationPtr& annotation) { std::erase(annotations_, annotation); }
    const std::vector<ChartPlotSpaceAnnotationPtr>& annotations() const { return annotations_; }

private:
    std::optional<ChartFill> fill_;
    std::vector<ChartPlotSpaceAnnotationPtr> annotations_;
};
