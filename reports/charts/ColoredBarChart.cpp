/*
 * Draws a bar for each chart value over a grid of faint white lines, with a dark gradient theme as
 * the default. The constructor copies the y values into plotNumbers_, which feeds both the bars
 * and the y range. renderInLayer sets up graph, axes, plot and ranges in that order, and the plot
 * gets its numbers, fills and labels back through the callbacks. The label text reads the
 * description itself, not the copy.
 */
#include "reports/charts/ColoredBarChart.h"

#include <cstdio>

#include "foundation/ColorPalette.h"
#include "platform/chart/ChartBarPlot.h"

ColoredBarChart::ColoredBarChart(ChartInfoPtr data) : BaseChart(std::move(data)) {
    for (std::size_t i = 0; i < count(); ++i) plotNumbers_.push_back(yAtIndex(i));
}

// The running maximum starts at 0, so empty or all-negative input gives 0 to 5. Values 12 and 42
// give 0 to 47, while a maximum of exactly 80 gets no headroom and gives 0 to 80.
ChartPlotRange ColoredBarChart::yRangeForValues(const std::vector<double>& values) {
    float m = 0;
    for (double v : values) m = std::max(m, float(v));
    return m < 80 ? ChartPlotRange{0, double(m) + 5} : ChartPlotRange{0, double(m)};
}

std::string ColoredBarChart::labelText(const std::string& label, double value) {
    char number[64];
    // The largest finite float has 39 digits before the point, so 64 bytes hold it with sign and
    // terminator. Label "Parser" with 12.4 gives "Parser (12)".
    std::snprintf(number, sizeof number, "%1.0f", double(float(value)));
    return label + " (" + number + ")";
}

void ColoredBarChart::renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool) {
    CGRect bounds = hostingView.bounds();
    ChartXYGraphPtr graph = newGraph(hostingView);
    applyTheme(theme, *graph, ChartTheme::themeNamed(kChartDarkGradientTheme));
    setTitleDefaultsForGraph(*graph, bounds);
    setPaddingDefaultsForGraph(*graph, bounds);
    ChartPlotAreaFrame& frame = graph->plotAreaFrame();
    // These add to the padding the frame already has, so they run after the theme is applied and
    // once per graph.
    frame.setPaddingLeft(frame.paddingLeft() + 60);
    frame.setPaddingTop(frame.paddingTop() + 25);
    frame.setPaddingRight(frame.paddingRight() + 20);
    frame.setPaddingBottom(frame.paddingBottom() + 20);

    ChartLineStyle major{1, ChartColor::whiteColor().colorWithAlphaComponent(0.75)};
    ChartLineStyle minor{1, ChartColor::whiteColor().colorWithAlphaComponent(0.25)};

    // White grid lines only: no axis lines, no ticks.
    auto gridOnly = [&](ChartXYAxis& axis) {
        axis.setMajorGridLineStyle(major);
        axis.setMinorGridLineStyle(minor);
        axis.setAxisLineStyle(std::nullopt);
        axis.setMajorTickLineStyle(std::nullopt);
        axis.setMinorTickLineStyle(std::nullopt);
    };
    ChartXYAxis& x = graph->axisSet()->xAxis();
    x.setMajorIntervalLength(1);
    x.setMinorTicksPerInterval(0);
    x.setOrthogonalPosition(0);
    gridOnly(x);
    // The x axis needs no number texts, since each bar's own label carries its name.
    x.setLabelFormatter(std::nullopt);

    ChartXYAxis& y = graph->axisSet()->yAxis();
    y.setMajorIntervalLength(10);
    y.setMinorTicksPerInterval(9);
    y.setAxisConstraints(ChartConstraints::constraintWithLowerOffset(0));
    y.setPreferredNumberOfMajorTicks(8);
    gridOnly(y);
    y.setLabelOffset(10);
    y.setLabelRotation(M_PI / 2);
    y.setLabelingPolicy(ChartAxisLabelingPolicy::Automatic);
    y.setTitle(plotData()->ytitle());
    y.setTitleOffset(30);

    auto bars = newBarPlot();
    bars->setIdentifier("Bar Plot 1");
    // Radians, as the engine takes every angle.
    bars->setLabelRotation(45.0);
    graph->addPlot(bars);

    auto space = graph->defaultPlotSpace();
    // Without bars there may be no enclosing range; 0 to 1 then keeps the x range from being
    // empty.
    ChartPlotRange xRange = bars->plotRangeEnclosingBars().value_or(ChartPlotRange{0, 1});
    xRange.expandRangeByFactor(1.05);
    space->setXRange(xRange);
    // Taller where the label of a tall bar would stand over the top (a phone cut it off), with
    // the labels raised clear of their neighbours.
    space->setYRange(bars->yRangeHoldingLabels(yRangeForValues(plotNumbers_), *space));
}

std::optional<std::vector<double>> ColoredBarChart::numbersForPlot(ChartPlot&, int field, std::size_t first,
                                                                   std::size_t n) {
    return barNumbers(plotNumbers_, field, first, n);
}

std::optional<ChartFill> ColoredBarChart::barFillForBarPlot(ChartBarPlot&, std::size_t) {
    // The colour is drawn anew on each call, so a bar's hue is not tied to its index.
    return ChartFill::fillWithGradient(ChartGradient::gradientWithBeginningColor(randomColor(), ChartColor::blackColor()));
}

ChartTextLayerPtr ColoredBarChart::dataLabelForPlot(ChartPlot&, std::size_t recordIndex) {
    if (recordIndex >= count()) return nullptr;
    static const ChartTextStyle brown = [] {
        ChartTextStyle style;
        const ColorComponents& c = ColorPalette::darkBrown();
        style.color = {c.red, c.green, c.blue, c.alpha};
        return style;
    }();
    return ChartTextLayer::make(labelText(xLabelAtIndex(recordIndex), yAtIndex(recordIndex)), brown);
}
