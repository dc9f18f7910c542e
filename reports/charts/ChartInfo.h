#pragma once

// A chart described as plain data before any chart object exists: titles, the values in
// drawing order, the theme name, the y-axis label digits and optional x-axis labels. A value
// may carry a whole drill-down description of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "reports/charts/ChartData.h"

class ChartInfo;
using ChartInfoPtr = std::shared_ptr<ChartInfo>;

class ChartInfo {
public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& ytitle() const { return ytitle_; }
    void setYtitle(std::string title) { ytitle_ = std::move(title); }
    const std::vector<ChartDataPtr>& chartData() const { return chartData_; }
    std::vector<ChartDataPtr>& chartData() { return chartData_; }
    void setChartData(std::vector<ChartDataPtr> data) { chartData_ = std::move(data); }
    const std::string& chartType() const { return chartType_; }
    void setChartType(std::string type) { chartType_ = std::move(type); }
    const std::string& xAxisType() const { return xAxisType_; }
    void setXAxisType(std::string type) { xAxisType_ = std::move(type); }
    const std::string& xtitle() const { return xtitle_; }
    void setXtitle(std::string title) { xtitle_ = std::move(title); }
    std::uint64_t xDecimal() const { return xDecimal_; }
    void setXDecimal(std::uint64_t digits) { xDecimal_ = digits; }
    std::uint64_t yDecimal() const { return yDecimal_; }
    void setYDecimal(std::uint64_t digits) { yDecimal_ = digits; }
    const std::string& theme() const { return theme_; }
    void setTheme(std::string theme) { theme_ = std::move(theme); }
    // Each entry: element 0 the label text, element 1 its tick location in x data units.
    const Array& xAxisLabels() const { return xAxisLabels_; }
    void setXAxisLabels(Array labels) { xAxisLabels_ = std::move(labels); }

private:
    std::string title_;
    std::string ytitle_;
    std::vector<ChartDataPtr> chartData_;
    std::string chartType_;
    std::string xAxisType_;
    std::string xtitle_;
    std::uint64_t xDecimal_ = 0;
    std::uint64_t yDecimal_ = 0;
    std::string theme_;
    Array xAxisLabels_;
};
