#pragma once

// Where a plot pulls its data from, and the plot kinds' own questions. Field 0 is a slice's
// size, a bar's location or an x value; field 1 a bar's tip or a y value. An answer of
// std::nullopt (or nullptr) means the data source does not answer, and the plot uses its
// own default.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chart/ChartFill.h"
#include "platform/chart/ChartTextLayer.h"

class ChartPlot;
class ChartPieChart;
class ChartBarPlot;

class ChartPlotDataSource {
public:
    virtual ~ChartPlotDataSource() = default;

    virtual std::size_t numberOfRecordsForPlot(ChartPlot& plot) = 0;
    // One number; std::nullopt leaves a gap.
    virtual std::optional<double> numberForPlot(ChartPlot& plot, int field, std::size_t recordIndex) { return std::nullopt; }
    // A run of numbers at once (first, count); not answered: the plot asks numberForPlot.
    virtual std::optional<std::vector<double>> numbersForPlot(ChartPlot& plot, int field, std::size_t first,
                                                              std::size_t count) {
        return std::nullopt;
    }
    // The label of a record; nullptr: none.
    virtual ChartTextLayerPtr dataLabelForPlot(ChartPlot& plot, std::size_t recordIndex) { return nullptr; }

    // Pie charts. No legend title: the slice has no legend entry.
    virtual std::optional<std::string> legendTitleForPieChart(ChartPieChart& pie, std::size_t recordIndex) {
        return std::nullopt;
    }
    virtual std::optional<ChartFill> sliceFillForPieChart(ChartPieChart& pie, std::size_t recordIndex) {
        return std::nullopt;
    }
    virtual std::optional<double> radialOffsetForPieChart(ChartPieChart& pie, std::size_t recordIndex) {
        return std::nullopt;
    }

    // Bar plots.
    virtual std::optional<ChartFill> barFillForBarPlot(ChartBarPlot& plot, std::size_t recordIndex) { return std::nullopt; }
};
