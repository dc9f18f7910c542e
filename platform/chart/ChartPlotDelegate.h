#pragma once

// Taps on a plot's parts. Each answers whether it took the tap; a delegate that leaves one
// out (the default, false) lets the tap go on to the plot space.

#include <cstddef>

class ChartPlot;
class ChartPieChart;
class ChartBarPlot;
class ChartScatterPlot;

class ChartPlotDelegate {
public:
    virtual ~ChartPlotDelegate() = default;
    virtual bool pieChartSliceWasSelectedAtRecordIndex(ChartPieChart& pie, std::size_t recordIndex) { return false; }
    virtual bool barPlotBarWasSelectedAtRecordIndex(ChartBarPlot& plot, std::size_t recordIndex) { return false; }
    virtual bool scatterPlotPlotSymbolWasSelectedAtRecordIndex(ChartScatterPlot& plot, std::size_t recordIndex) {
        return false;
    }
    virtual bool plotDataLabelWasSelectedAtRecordIndex(ChartPlot& plot, std::size_t recordIndex) { return false; }
};
