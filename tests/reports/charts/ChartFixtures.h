#pragma once

// Chart descriptions in one line each, one chart of every kind, and a screen that shows a
// chart the way the chart screens do: over its whole view, with the slate theme.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/OrietnationViewController.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/TestClock.h"
#include "platform/chart/ChartPieChart.h"
#include "platform/chart/ChartTheme.h"
#include "platform/chart/ChartXYAxis.h"
#include "platform/ui/UIViewController.h"
#include "reports/charts/BarChart.h"
#include "reports/charts/ChartInfo.h"
#include "reports/charts/ColoredBarChart.h"
#include "reports/charts/LineChart.h"
#include "reports/charts/PieChart.h"
#include "reports/charts/SimplePieChart.h"
#include "reports/charts/SimpleScatterPlot.h"
#include "reports/charts/PlotItem.h"
#include "tests/support/ui/UIDriver.h"

struct Point {
    std::string label;
    Value value;
    std::string yLabel = "";
    Value x = Value();
};

inline ChartInfoPtr describe(const std::string& title, const std::vector<Point>& points, const std::string& theme = "") {
    auto info = std::make_shared<ChartInfo>();
    info->setTitle(title);
    info->setTheme(theme);
    for (const Point& p : points) {
        auto data = std::make_shared<ChartData>();
        data->setLabel(p.label);
        data->setValue(p.value);
        data->setYLabel(p.yLabel);
        data->setXValue(p.x);
        info->chartData().push_back(data);
    }
    return info;
}

// A week of loads with x values 0 to 4, labelled with the days.
inline ChartInfoPtr week(const std::string& theme) {
    const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    const double load[] = {35.5, 62, 48.25, 80, 57};
    std::vector<Point> points;
    for (int i = 0; i < 5; ++i) points.push_back({days[i], load[i], ChartXYAxis::formatNumber(load[i], 2) + "%", i});
    auto info = describe("CPU load", points, theme);
    info->setXtitle("Day");
    info->setYtitle("Load (%)");
    info->setYDecimal(1);
    return info;
}

// The unit-test drill-down: the classes of one outcome, in percent.
inline ChartInfoPtr passedClasses() {
    auto classes = describe("Passed", {{"Bridge.Tests.LogOn", 32}, {"Bridge.Tests.Tables", 18.6}, {"Bridge.Tests.Paging", 7.4},
                                       {"Export.Tests", 3.5}});
    classes->setYtitle("%");
    return classes;
}

struct ChartKind {
    const char* name;
    std::shared_ptr<BaseChart> chart;
};

// One new chart of each of the six kinds, as the application would fill them.
inline std::vector<ChartKind> everyChartKind() {
    return {
        {"simple-pie", std::make_shared<SimplePieChart>(
                           describe("Test Results", {{"Passed", 61.5}, {"Failed", "23.1"}, {"Inconclusive", 15.4}}))},
        {"pie", std::make_shared<PieChart>(describe("Disks", {{"System", 50, "50 GB"}, {"Data", 120, "120 GB"},
                                                              {"Logs", 20, "20 GB"}, {"Backups", 75, "75 GB"}},
                                                     kChartDarkGradientTheme))},
        {"colored-bar", std::make_shared<ColoredBarChart>(passedClasses())},
        {"bar", std::make_shared<BarChart>(describe("Table sizes", {{"Orders", 120, "120 MB"}, {"Customers", 45, "45 MB"},
                                                                    {"Invoices", 80, "80 MB"}, {"Audit log", 150, "150 MB"}}))},
        {"line", std::make_shared<LineChart>(week(kChartStocksTheme))},
        {"scatter", std::make_shared<SimpleScatterPlot>(week(""))},
    };
}

// Draws the chart over the root screen's view (a screen that knows its orientation, as the
// chart screens do). Unanimated it settles; animated the first frame happens (a frame's time
// passes under a test clock, else the main loop turns once) and the chart goes on moving.
inline UIViewControllerPtr showChart(UIDriver& driver, const PlotItemPtr& chart, bool animated = true) {
    auto screen = std::make_shared<OrietnationViewController>();
    driver.setRoot(screen);
    chart->setHostViewController(screen);
    chart->renderInView(*screen->view(), ChartTheme::themeNamed(kChartSlateTheme), animated);
    if (!animated) driver.settle();
    else if (TestClock* clock = TestClock::current()) clock->advance(1.0 / 60);
    else RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
    driver.render();
    return screen;
}

// Where a data point of the chart's first graph is on screen.
inline CGPoint screenPoint(const PlotItem& chart, double x, double y) {
    const auto& graph = chart.graphs().at(0);
    CGPoint p = graph->defaultPlotSpace()->viewPointForPlotPoint(x, y);
    return chart.defaultLayerHostingView()->convertPointToView(p, nullptr);
}

// A point of slice i of the chart's pie on screen, `fraction` of the radius out from the
// centre along the slice's middle.
inline CGPoint slicePointOnScreen(const PlotItem& chart, ChartPieChart& pie, std::size_t i, double fraction) {
    const auto& graph = chart.graphs().at(0);
    auto slice = pie.slices(*graph->defaultPlotSpace()).at(i);
    const double middle = (slice.startAngle + slice.endAngle) / 2, out = slice.radius * fraction;
    return chart.defaultLayerHostingView()->convertPointToView(
        {slice.center.x + out * std::cos(middle), slice.center.y - out * std::sin(middle)}, nullptr);
}
