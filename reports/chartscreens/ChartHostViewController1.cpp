/*
 * Hosts a chart on a bare screen and passes drawing, layout and visibility on to chart_. A tapped
 * pie slice reaches showDrillDown through the presenter registered here, which builds another
 * screen of this class and pushes it. registerDrillDownPresenter has to run before the first tap,
 * or the drill-down shows nothing.
 */
#include "reports/chartscreens/ChartHostViewController1.h"

#include "platform/ui/UINavigationController.h"
#include "reports/charts/SimplePieChart.h"

void ChartHostViewController1::setPlotItem(PlotItemPtr plotItem) { chart_.setPlotItem(std::move(plotItem), *view()); }

void ChartHostViewController1::renderChart() { chart_.render(*view()); }

void ChartHostViewController1::viewDidLoad() {
    OrietnationViewController::viewDidLoad();
    hideToolbar();
}

void ChartHostViewController1::viewWillAppear(bool animated) {
    OrietnationViewController::viewWillAppear(animated);
    hideToolbar();
    chart_.setShown(true);
}

void ChartHostViewController1::viewWillDisappear(bool animated) {
    OrietnationViewController::viewWillDisappear(animated);
    chart_.setShown(false);
}

void ChartHostViewController1::hideToolbar() {
    if (UINavigationController* navigation = navigationController()) navigation->setToolbarHidden(true);
}

void ChartHostViewController1::viewDidLayoutSubviews() { chart_.viewLaidOut(*view()); }

void ChartHostViewController1::orientationChanged() {
    OrietnationViewController::orientationChanged();
    renderChart();
}

void ChartHostViewController1::showDrillDown(const std::shared_ptr<BaseChart>& chart, UIViewController& parent) {
    UINavigationController* navigation = parent.navigationController();
    if (!navigation) return;
    auto screen = std::make_shared<ChartHostViewController1>();
    // Draws before the push, at whatever size the view has then. Once the screen is shown and laid
    // out at another size, viewDidLayoutSubviews has the chart drawn again.
    screen->setPlotItem(chart);
    navigation->pushViewController(screen, true);
}

void ChartHostViewController1::registerDrillDownPresenter() { SimplePieChart::setDrillDownPresenter(&showDrillDown); }
