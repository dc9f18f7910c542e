/*
 * Feeds a chart with records from plain vectors and notes what was tapped, so one object can serve
 * as both data source and delegate. The length of y sets the number of records; x and labels may
 * be shorter, as a missing entry falls back to the record's index or to no label. Taps are
 * appended in order, each as a kind and an index.
 */
#pragma once

// A data source and delegate over plain vectors, recording the taps it is told about.

#include <string>
#include <vector>

#include "platform/chart/ChartPieChart.h"
#include "platform/chart/ChartPlotDataSource.h"
#include "platform/chart/ChartPlotDelegate.h"

struct Numbers : ChartPlotDataSource, ChartPlotDelegate {
    std::vector<double> x, y;
    std::vector<std::string> labels;
    std::vector<std::string> taps;

    std::size_t numberOfRecordsForPlot(ChartPlot&) override { return y.size(); }
    std::optional<double> numberForPlot(ChartPlot& plot, int field, std::size_t i) override {
        // A pie's field 0 is the slice size.
        if (field == 0 && !dynamic_cast<ChartPieChart*>(&plot)) return i < x.size() ? x[i] : double(i);
        // With x = {2}, record 1 gets position 1, its index. This read is unchecked: i must be
        // below y.size().
        return y[i];
    }
    ChartTextLayerPtr dataLabelForPlot(ChartPlot&, std::size_t i) override {
        if (i >= labels.size() || labels[i].empty()) return nullptr;
        return ChartTextLayer::make(labels[i], {});
    }
    bool pieChartSliceWasSelectedAtRecordIndex(ChartPieChart&, std::size_t i) override {
        taps.push_back("slice " + std::to_string(i));
        return true;
    }
    bool barPlotBarWasSelectedAtRecordIndex(ChartBarPlot&, std::size_t i) override {
        taps.push_back("bar " + std::to_string(i));
        return true;
    }
    bool scatterPlotPlotSymbolWasSelectedAtRecordIndex(ChartScatterPlot&, std::size_t i) override {
        taps.push_back("symbol " + std::to_string(i));
        return true;
    }
    bool plotDataLabelWasSelectedAtRecordIndex(ChartPlot&, std::size_t i) override {
        taps.push_back("label " + std::to_string(i));
        return true;
    }
};
