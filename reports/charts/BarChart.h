#pragma once

// A general bar chart: a selectable bar, bars that grow at the start, axes fitted to the
// values and labels on backgrounds matched to the theme.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/chart/ChartBarPlot.h"
#include "platform/chart/ChartPlotRange.h"
#include "reports/charts/BaseChart.h"

class BarChart : public BaseChart {
public:
    explicit BarChart(ChartInfoPtr data);

    const std::vector<double>& plotNumbers() const { return plotNumbers_; }
    // None without values.
    std::optional<double> minValue() const { return minValue_; }
    std::optional<double> maxValue() const { return maxValue_; }
    std::int64_t selectedIndex() const { return selectedIndex_; }

    void renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool animated) override;
    void createGraph(ChartGraphHostingView& hostingView, const ChartThemePtr& theme);
    void createXAxis();
    void createYAxis();
    void createMainPlot();
    void setLabelPosition();
    std::shared_ptr<ChartBarPlot> barPlot() const;

    std::optional<std::vector<double>> numbersForPlot(ChartPlot& plot, int field, std::size_t first,
                                                      std::size_t count) override;
    std::optional<ChartFill> barFillForBarPlot(ChartBarPlot& plot, std::size_t recordIndex) override;
    ChartTextLayerPtr dataLabelForPlot(ChartPlot& plot, std::size_t recordIndex) override;
    bool barPlotBarWasSelectedAtRecordIndex(ChartBarPlot& plot, std::size_t recordIndex) override;

    // The y range for the values: a margin of span / n below and above; never below 0 when
    // no value is; one value (or values all equal) from 0 to 1.05 times it; a range of no
    // length 0 to 1.
    static ChartPlotRange yRangeForValues(const std::vector<double>& values);
    // The y-axis interval: the value itself for one value, else span / n; none for 0.
    static std::optional<double> majorIntervalForValues(const std::vector<double>& values);

private:
    std::vector<double> plotNumbers_;
    std::optional<double> minValue_;
    std::optional<double> maxValue_;
    std::int64_t selectedIndex_ = -1;
};
