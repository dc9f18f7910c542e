#pragma once

// A general pie: a selectable slice pulled out of the pie, a start animation that turns the
// pie a quarter, labels from yLabel and a legend in two columns (a slice whose label found no
// room on the pie with its label).

#include <cstdint>
#include <memory>

#include "platform/chart/ChartPieChart.h"
#include "reports/charts/BaseChart.h"

class PieChart : public BaseChart {
public:
    explicit PieChart(ChartInfoPtr data);

    // The all-ones value: none.
    static constexpr std::uint64_t kNoSelection = ~std::uint64_t(0);
    std::uint64_t selectedIndex() const { return selectedIndex_; }
    bool piePlotIsRotating() const { return piePlotIsRotating_; }

    void renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool animated) override;
    void createGraph(ChartGraphHostingView& hostingView, const ChartThemePtr& theme);
    void createLegend();
    std::shared_ptr<ChartPieChart> piePlot() const;
    // The pie's centre as fractions of the plot area, by device and orientation.
    CGPoint centerAnchor() const;

    std::optional<double> numberForPlot(ChartPlot& plot, int field, std::size_t recordIndex) override;
    ChartTextLayerPtr dataLabelForPlot(ChartPlot& plot, std::size_t recordIndex) override;
    std::optional<std::string> legendTitleForPieChart(ChartPieChart& pie, std::size_t recordIndex) override;
    std::optional<ChartFill> sliceFillForPieChart(ChartPieChart& pie, std::size_t recordIndex) override;
    std::optional<double> radialOffsetForPieChart(ChartPieChart& pie, std::size_t recordIndex) override;
    bool plotDataLabelWasSelectedAtRecordIndex(ChartPlot& plot, std::size_t recordIndex) override;
    bool pieChartSliceWasSelectedAtRecordIndex(ChartPieChart& pie, std::size_t recordIndex) override;
    void animationDidStop(const std::string& key, bool finished) override;

private:
    std::uint64_t selectedIndex_ = kNoSelection;
    bool piePlotIsRotating_ = false;
};
