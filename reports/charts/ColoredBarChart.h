#pragma once

// The drill-down of the unit-test pie: a bar per test class of one outcome, each a gradient
// in a fresh random hue, labelled with the class name and its whole value, the y axis
// titled with the description's ytitle.

#include <vector>

#include "platform/chart/ChartPlotRange.h"
#include "reports/charts/BaseChart.h"

class ColoredBarChart : public BaseChart {
public:
    explicit ColoredBarChart(ChartInfoPtr data);

    const std::vector<double>& plotNumbers() const { return plotNumbers_; }

    void renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool animated) override;

    std::optional<std::vector<double>> numbersForPlot(ChartPlot& plot, int field, std::size_t first,
                                                      std::size_t count) override;
    std::optional<ChartFill> barFillForBarPlot(ChartBarPlot& plot, std::size_t recordIndex) override;
    ChartTextLayerPtr dataLabelForPlot(ChartPlot& plot, std::size_t recordIndex) override;

    // 0 to m + 5 below 80, else 0 to m, for m the largest value (at least 0) in single
    // precision.
    static ChartPlotRange yRangeForValues(const std::vector<double>& values);
    // "%@ (%1.0f)" of the label and the value read in single precision.
    static std::string labelText(const std::string& label, double value);

private:
    std::vector<double> plotNumbers_;
};
