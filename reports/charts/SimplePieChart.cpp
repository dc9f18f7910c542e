#include "reports/charts/SimplePieChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "platform/chart/ChartPieChart.h"
#include "platform/foundation/ErrorLog.h"
#include "reports/charts/ColoredBarChart.h"

namespace {

SimplePieChart::DrillDownPresenter& presenter() {
    static SimplePieChart::DrillDownPresenter instance;
    return instance;
}

}  // namespace

void SimplePieChart::setDrillDownPresenter(DrillDownPresenter p) { presenter() = std::move(p); }

std::string SimplePieChart::percentageText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%1.0f%%", double(float(value)));
    return text;
}

std::vector<int> SimplePieChart::wholePercentages(const std::vector<double>& values) {
    auto size = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    double sum = 0;
    for (double v : values) sum += size(v);
    std::vector<int> whole(values.size(), 0);
    if (!(sum > 0) || !std::isfinite(sum)) return whole;
    // Largest remainder: each share of 100 is cut to its whole part, and the points still
    // missing to 100 go one each to the shares that lost the most in the cut (the larger slice
    // first where two lost the same). Rounding each share alone showed 0.8, 1.7 and 97.5 as
    // 1%, 2% and 98%.
    std::vector<double> lost(values.size(), 0);
    int given = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double share = size(values[i]) / sum * 100;
        whole[i] = int(std::floor(share));
        lost[i] = share - whole[i];
        given += whole[i];
    }
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (std::abs(lost[a] - lost[b]) > 1e-9) return lost[a] > lost[b];
        return size(values[a]) > size(values[b]);
    });
    for (std::size_t k = 0; given < 100 && k < order.size() && size(values[order[k]]) > 0; ++k, ++given) ++whole[order[k]];
    return whole;
}

std::string SimplePieChart::shownPercentage(std::size_t index) const {
    std::vector<double> values;
    for (std::size_t i = 0; i < count(); ++i) values.push_back(yAtIndex(i));
    const std::vector<int> whole = wholePercentages(values);
    return percentageText(index < whole.size() ? whole[index] : 0);
}

void SimplePieChart::renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool) {
    CGRect bounds = hostingView.bounds();
    double w = bounds.size.width, h = bounds.size.height;
    ChartXYGraphPtr graph = newGraph(hostingView);
    applyThemetoGraph(*graph);
    applyTheme(theme, *graph, ChartTheme::themeNamed(kChartDarkGradientTheme));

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
    chart->setParentViewController(baseViewController());
    auto parent = baseViewController();
    if (parent && presenter()) presenter()(chart, *parent);
    return true;
}
