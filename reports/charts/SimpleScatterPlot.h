#pragma once

// Values drawn as points joined by a line; tapping a point shows its label above it. The
// x range may only move within -1 to 5.

#include <memory>
#include <vector>

#include "platform/chart/ChartPlotSpaceAnnotation.h"
#include "reports/charts/BaseChart.h"

class SimpleScatterPlot : public BaseChart {
public:
    explicit SimpleScatterPlot(ChartInfoPtr data);

    // One entry per value: "x" its xValue as stored, "y" its value.
    const std::vector<Dictionary>& plotNumbers() const { return plotNumbers_; }
    const ChartPlotSpaceAnnotationPtr& symbolTextAnnotation() const { return symbolTextAnnotation_; }

    void renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool animated) override;
    void killGraph() override;

    std::size_t numberOfRecordsForPlot(ChartPlot& plot) override { return plotNumbers_.size(); }
    std::optional<double> numberForPlot(ChartPlot& plot, int field, std::size_t recordIndex) override;
    ChartTextLayerPtr dataLabelForPlot(ChartPlot& plot, std::size_t recordIndex) override;
    ChartPlotRange plotSpaceWillChangePlotRangeTo(ChartXYPlotSpace& space, ChartPlotRange proposed,
                                                  ChartCoordinate coordinate) override;
    bool scatterPlotPlotSymbolWasSelectedAtRecordIndex(ChartScatterPlot& plot, std::size_t recordIndex) override;

private:
    void removeAnnotation();

    std::vector<Dictionary> plotNumbers_;
    ChartPlotSpaceAnnotationPtr symbolTextAnnotation_;
};
