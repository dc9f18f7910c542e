#pragma once

// Chart descriptions in one line each, and a screen that shows a chart the way the chart
// screens will: over its whole view, with the slate theme.

#include <memory>
#include <string>
#include <vector>

#include "foundation/OrietnationViewController.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/TestClock.h"
#include "platform/chart/ChartTheme.h"
#include "platform/ui/UIViewController.h"
#include "reports/charts/ChartInfo.h"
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
