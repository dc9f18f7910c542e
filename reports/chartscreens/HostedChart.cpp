/*
 * Draws the chart into a view and records the size it was drawn at, which a later layout pass
 * compares with the view's own to decide on a redraw.
 */
#include "reports/chartscreens/HostedChart.h"

#include "platform/chart/ChartTheme.h"

void HostedChart::setPlotItem(PlotItemPtr plotItem, UIView& view) {
    if (plotItem_ && plotItem_ != plotItem) plotItem_->killGraph();
    plotItem_ = std::move(plotItem);
    render(view);
}

void HostedChart::render(UIView& view) {
    // Cleared while drawing, so a layout pass set off by the render cannot start another.
    drawnSize_.reset();
    if (!plotItem_) return;
    plotItem_->renderInView(view, ChartTheme::themeNamed(kChartSlateTheme), true);
    drawnSize_ = view.bounds().size;
}

void HostedChart::viewLaidOut(UIView& view) {
    if (shown_ && plotItem_ && drawnSize_ && *drawnSize_ != view.bounds().size) render(view);
}
