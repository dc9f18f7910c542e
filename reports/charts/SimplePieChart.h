#pragma once

// The pie of the unit-test results: a slice per outcome labelled with its value, which is the
// bridge's own percentage, as a whole number; a legend of the outcomes (an outcome whose label
// found no room on its slice with its percentage), and a drill-down into the outcome's test
// classes as a bar chart on a new chart screen when a slice is tapped.

#include <functional>
#include <string>

#include "reports/charts/BaseChart.h"

class SimplePieChart : public BaseChart {
public:
    using BaseChart::BaseChart;

    // What a drill-down does with the bar chart it made: shows it on a new chart screen
    // pushed from the parent screen. The chart screens register it; without one a
    // drill-down draws nothing.
    using DrillDownPresenter = std::function<void(const std::shared_ptr<BaseChart>& chart, UIViewController& parent)>;
    static void setDrillDownPresenter(DrillDownPresenter presenter);

    void renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool animated) override;

    std::optional<double> numberForPlot(ChartPlot& plot, int field, std::size_t recordIndex) override;
    ChartTextLayerPtr dataLabelForPlot(ChartPlot& plot, std::size_t recordIndex) override;
    std::optional<std::string> legendTitleForPieChart(ChartPieChart& pie, std::size_t recordIndex) override;
    bool plotDataLabelWasSelectedAtRecordIndex(ChartPlot& plot, std::size_t recordIndex) override;
    bool pieChartSliceWasSelectedAtRecordIndex(ChartPieChart& pie, std::size_t recordIndex) override;

    // "%1.0f%%" of the value read as a single-precision number.
    static std::string percentageText(double value);
    // What slice i's label says: its value as a whole percentage.
    std::string shownPercentage(std::size_t index) const;
};
