/*
 * Builds the pie's graph and then answers the engine's questions about it. renderInLayer themes
 * the graph, sizes title and padding from the hosting view, and adds the pie and its legend, with
 * this chart as the pie's delegate. Slice values, slice labels and legend percentages come from
 * the same yAtIndex, so they agree. A tapped slice with child data becomes a bar chart, which goes
 * to a presenter shared by the whole class and registered from outside.
 */
#include "reports/charts/SimplePieChart.h"

#include "platform/chart/ChartPieChart.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/StringFormat.h"
#include "reports/charts/ColoredBarChart.h"

namespace {

// Made on first use, so registering does not depend on the order in which statics of different
// files are set up. One instance serves every pie, and a later registration replaces it.
SimplePieChart::DrillDownPresenter& presenter() {
    static SimplePieChart::DrillDownPresenter instance;
    return instance;
}

}  // namespace

void SimplePieChart::setDrillDownPresenter(DrillDownPresenter p) { presenter() = std::move(p); }

std::string SimplePieChart::percentageText(double value) {
    // The bridge sends the outcomes as percentages already: each is shown as it came.
    return stringWithFormat("%1.0f%%", Value(double(float(value))));
}

std::string SimplePieChart::shownPercentage(std::size_t index) const {
    return percentageText(index < count() ? yAtIndex(index) : 0);
}

void SimplePieChart::renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool) {
    CGRect bounds = hostingView.bounds();
    double w = bounds.size.width, h = bounds.size.height;
    ChartXYGraphPtr graph = newGraph(hostingView);
    applyThemetoGraph(*graph);
    applyTheme(theme, *graph, ChartTheme::themeNamed(kChartDarkGradientTheme));

    // Title, padding and axis settings come after the theme, which could otherwise overwrite them.
    graph->setTitle(title());
    ChartTextStyle titleStyle;
    titleStyle.color = ChartColor::grayColor();
    titleStyle.fontName = "Helvetica-Bold";
    titleStyle.fontSize = h / 20;
    graph->setTitleTextStyle(titleStyle);
    graph->setTitleDisplacement({0, h / 18});
    graph->setTitlePlotAreaFrameAnchor(ChartRectAnchor::Top);
    graph->plotAreaFrame().setMasksToBorder(false);

    double p = w / 20;
    graph->setPaddingLeft(p);
    // Reads back the displacement set above, so that line must run first. In a view of 400 x 300
    // it is 300 / 18, about 16.7, and the top padding about 33.3; the other sides get 400 / 20 =
    // 20.
    graph->setPaddingTop(2 * graph->titleDisplacement().y);
    graph->setPaddingRight(p);
    graph->setPaddingBottom(p);
    graph->setAxisSet(nullptr);

    auto pie = newPiePlot(hostingView, *graph);
    pie->setDelegate(weakChart());
    graph->addPlot(pie);

    auto legend = ChartLegend::legendWithGraph(*graph);
    legend->setNumberOfColumns(1);
    legend->setFill(ChartFill::fillWithColor(ChartColor::whiteColor()));
    legend->setBorderLineStyle(ChartLineStyle{});
    legend->setCornerRadius(5);
    graph->setLegend(legend);
    graph->setLegendAnchor(ChartRectAnchor::BottomRight);
    graph->setLegendDisplacement({-10 - p, 0});
}

std::optional<double> SimplePieChart::numberForPlot(ChartPlot&, int field, std::size_t recordIndex) {
    if (field == 0) return recordIndex < count() ? yAtIndex(recordIndex) : 0;
    return double(recordIndex);
}

ChartTextLayerPtr SimplePieChart::dataLabelForPlot(ChartPlot&, std::size_t recordIndex) {
    if (recordIndex >= count()) return nullptr;
    static const ChartTextStyle white = [] {
        ChartTextStyle style;
        style.color = ChartColor::whiteColor();
        return style;
    }();
    return ChartTextLayer::make(shownPercentage(recordIndex), white);
}

// With "Failed" at 2 the entry is "Failed, 2%" when the slice's label was left out, else just
// "Failed".
std::optional<std::string> SimplePieChart::legendTitleForPieChart(ChartPieChart& pie, std::size_t recordIndex) {
    if (recordIndex >= count()) return std::nullopt;
    // A percentage with no room on its slice is read beside the slice's name.
    if (dataLabelLeftOut(pie, recordIndex)) return xLabelAtIndex(recordIndex) + ", " + shownPercentage(recordIndex);
    return xLabelAtIndex(recordIndex);
}

bool SimplePieChart::plotDataLabelWasSelectedAtRecordIndex(ChartPlot& plot, std::size_t recordIndex) {
    logLine("Data label for '" + plot.identifier() + "' was selected at index " + std::to_string(int(recordIndex)) + ".");
    return true;
}

bool SimplePieChart::pieChartSliceWasSelectedAtRecordIndex(ChartPieChart&, std::size_t recordIndex) {
    if (recordIndex >= count()) return true;
    const ChartInfoPtr& child = chartDataAtIndex(recordIndex).childChart();
    if (!child || child->chartData().empty()) return true;
    auto chart = std::make_shared<ColoredBarChart>(child);
    // The parent is set before the presenter runs, since presenting may draw the chart straight
    // away.
    chart->setParentViewController(baseViewController());
    auto parent = baseViewController();
    if (parent && presenter()) presenter()(chart, *parent);
    return true;
}
