#pragma once

// Values joined by a line, with a vertical marker the user touches and drags across the
// chart: the marker snaps to the nearest value and shows that value's label.

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/chart/ChartScatterPlot.h"
#include "reports/charts/BaseChart.h"

class LineChart : public BaseChart {
public:
    explicit LineChart(ChartInfoPtr data);

    // None without values.
    const ChartDataPtr& minYValue() const { return minYValue_; }
    const ChartDataPtr& maxYValue() const { return maxYValue_; }
    std::size_t touchIndex() const { return touchIndex_; }
    double touchPlotX() const { return touchPlotX_; }

    void renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool animated) override;
    void createGraph(ChartGraphHostingView& hostingView, const ChartThemePtr& theme);
    void createXAxis();
    void createYAxis();
    void createMainPlot();
    void createTouchPlot();
    void applyPlotStyle(ChartScatterPlot& plot);
    void showHideTouchPlot(bool hidden);
    // A point in the graph's coordinates.
    void handleTouch(CGPoint point);
    std::shared_ptr<ChartScatterPlot> touchPlot() const;
    std::shared_ptr<ChartScatterPlot> mainPlot() const;

    std::size_t numberOfRecordsForPlot(ChartPlot& plot) override;
    std::optional<double> numberForPlot(ChartPlot& plot, int field, std::size_t recordIndex) override;
    ChartTextLayerPtr dataLabelForPlot(ChartPlot& plot, std::size_t recordIndex) override;
    ChartPlotRange plotSpaceWillChangePlotRangeTo(ChartXYPlotSpace& space, ChartPlotRange proposed,
                                                  ChartCoordinate coordinate) override;
    bool plotSpaceShouldHandlePointingDeviceDownEvent(ChartXYPlotSpace& space, CGPoint point) override;
    bool plotSpaceShouldHandlePointingDeviceDraggedEvent(ChartXYPlotSpace& space, CGPoint point) override;
    bool plotSpaceShouldHandlePointingDeviceUpEvent(ChartXYPlotSpace& space, CGPoint point) override;

private:
    ChartDataPtr minYValue_;
    ChartDataPtr maxYValue_;
    std::size_t touchIndex_ = 0;
    double touchPlotX_ = 0;
};
