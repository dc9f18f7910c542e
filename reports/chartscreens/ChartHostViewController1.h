#pragma once

// The plain chart screen of the unit-test charts: the chart over the whole screen, drawn
// again when the device turns, no toolbar. The chart stays until the screen goes. It also
// shows the drill-down of the unit-test pie: the pie's bar chart on a new screen of its own.
//
// Main thread only.

#include <memory>

#include "foundation/OrietnationViewController.h"
#include "reports/chartscreens/HostedChart.h"

class BaseChart;
class ChartHostViewController1;
using ChartHostViewController1Ptr = std::shared_ptr<ChartHostViewController1>;

class ChartHostViewController1 : public OrietnationViewController {
public:
    std::string className() const override { return "ChartHostViewController1"; }

    const PlotItemPtr& plotItem() const { return chart_.plotItem(); }
    // Stores the chart and draws it, before or after the screen is pushed.
    void setPlotItem(PlotItemPtr plotItem);
    // Draws the chart over the view (loaded when needed) in the slate theme, animated.
    void renderChart();

    // Hides the navigation controller's toolbar when the screen is in one.
    void viewDidLoad() override;
    // Again on every appearance: a screen pushed after it loaded (a drill-down) was in none
    // when it loaded.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void orientationChanged() override;

    // A new screen with the chart, pushed, animated, on the parent's navigation controller;
    // nothing when the parent is in none.
    static void showDrillDown(const std::shared_ptr<BaseChart>& chart, UIViewController& parent);
    // Makes showDrillDown the unit-test pie's drill-down, at start-up.
    static void registerDrillDownPresenter();

private:
    void hideToolbar();
    HostedChart chart_;
};
