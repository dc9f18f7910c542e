/*
 * Draws one bar for each record and lets a tap pick one out. The constructor copies the y values;
 * renderInLayer then builds the graph, the axes and the plot in that order, as the later steps
 * reach the graph through graph(). After that the engine asks back by record index for numbers,
 * fills and labels. Those answers share selectedIndex_, which is -1 for no selection; a tap
 * changes it and reloads the plot.
 */
#include "reports/charts/BarChart.h"

#include <algorithm>
#include <cmath>

#include "foundation/DeviceHelper.h"
#include "platform/chart/ChartAnimation.h"

// Entry i is the y value of record i. The fills are made here rather than while drawing, so a bar
// keeps its colour through reloads and redraws.
BarChart::BarChart(ChartInfoPtr data) : BaseChart(std::move(data)) {
    for (std::size_t i = 0; i < count(); ++i) plotNumbers_.push_back(yAtIndex(i));
    if (!plotNumbers_.empty()) {
        minValue_ = *std::min_element(plotNumbers_.begin(), plotNumbers_.end());
        maxValue_ = *std::max_element(plotNumbers_.begin(), plotNumbers_.end());
    }
    prepareRandomFills();
}

std::optional<double> BarChart::majorIntervalForValues(const std::vector<double>& values) {
    if (values.empty()) return std::nullopt;
    auto [low, high] = std::minmax_element(values.begin(), values.end());
    float interval = values.size() == 1 ? float(*low) : (float(*high) - float(*low)) / float(values.size());
    // For 2, 4 and 9 the interval is 7 / 3, about 2.33. Several equal values give 0 and a lone
    // negative value a negative number; written as !(interval > 0), the test turns away both, and
    // NaN too.
    if (!(interval > 0) || !std::isfinite(interval)) return std::nullopt;
    return double(interval);
}

ChartPlotRange BarChart::yRangeForValues(const std::vector<double>& values) {
    if (values.empty()) return {0, 1};
    auto [low, high] = std::minmax_element(values.begin(), values.end());
    float min = float(*low), max = float(*high);
    float span = max - min;
    double n = double(values.size());
    ChartPlotRange range;
    if (values.size() == 1 || span == 0) {
        // A lone 10 gives 0 to 10.5. For -10 the length is -10.5, which the swap below turns into
        // -10.5 to 0.
        range = {0, double(min) * 1.05};
    } else {
        // For 2, 4 and 9 this starts at about -0.33 with a length of 11.67. No value is negative,
        // so the start moves to 0; the length gives up 0.33 before that, which keeps the top at
        // 11.33.
        range = {double(min) - span / n, double(span) + 2 * double(span) / n};
        if (range.location < 0 && min >= 0) {
            range.length += range.location;
            range.location = 0;
        }
    }
    // Negative values hang below 0; nothing has no extent.
    if (range.length < 0) range = {range.location + range.length, -range.length};
    if (range.length == 0) range = {0, 1};
    return range;
}

void BarChart::renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool) {
    createGraph(hostingView, theme);
    // Without values only the frame and the title are drawn.
    if (plotNumbers_.empty()) {
        graph()->setAxisSet(nullptr);
        return;
    }
    createXAxis();
    createYAxis();
    createMainPlot();
}

void BarChart::createGraph(ChartGraphHostingView& hostingView, const ChartThemePtr&) {
    // A new drawing starts with no bar selected. The paddings must follow newThemedGraph, whose
    // defaults they replace.
    selectedIndex_ = -1;
    ChartXYGraphPtr graph = newThemedGraph(hostingView);
    ChartPlotAreaFrame& frame = graph->plotAreaFrame();
    frame.setPaddingTop(40);
    frame.setPaddingLeft(60);
    frame.setPaddingBottom(10);
    frame.setPaddingRight(10);
}

void BarChart::createXAxis() {
    ChartXYAxis& x = graph()->axisSet()->xAxis();
    x.setMajorIntervalLength(1);
    x.setMinorTicksPerInterval(0);
    x.setOrthogonalPosition(0);
    x.setMajorGridLineStyle(majorGridLineStyle());
    x.setMinorGridLineStyle(minorGridLineStyle());
    x.setAxisLineStyle(axislineStyle());
    x.setMajorTickLineStyle(std::nullopt);
    x.setMinorTickLineStyle(std::nullopt);
    x.setLabelFormatter(std::nullopt);
}

void BarChart::createYAxis() {
    ChartXYAxis& y = graph()->axisSet()->yAxis();
    if (auto interval = majorIntervalForValues(plotNumbers_)) y.setMajorIntervalLength(*interval);
    y.setMinorTicksPerInterval(5);
    y.setAxisConstraints(ChartConstraints::constraintWithLowerOffset(0));
    y.setMajorGridLineStyle(majorGridLineStyle());
    y.setMinorGridLineStyle(minorGridLineStyle());
    y.setAxisLineStyle(axislineStyle());
    y.setMajorTickLineStyle(std::nullopt);
    y.setMinorTickLineStyle(std::nullopt);
    y.setLabelOffset(5);
    // Radians, as the engine takes every angle.
    y.setLabelRotation(45.0);
    y.setLabelingPolicy(ChartAxisLabelingPolicy::Automatic);
    y.setTitleTextStyle(axisTitleStyle());
    y.setLabelTextStyle(tickStyle());
    y.setLabelFormatter(yDecimalDigits());
    y.setTitle(plotData()->ytitle());
    y.setTitleOffset(20);
}

void BarChart::createMainPlot() {
    auto bars = newBarPlot();
    bars->setDelegate(weakChart());
    bars->setIdentifier("MainPlot");
    // setLabelPosition looks the bars up in the graph by identifier, so both the identifier and
    // addPlot must come before it.
    graph()->addPlot(bars);
    setLabelPosition();

    auto space = graph()->defaultPlotSpace();
    ChartPlotRange xRange = bars->plotRangeEnclosingBars().value_or(ChartPlotRange{0, 1});
    xRange.expandRangeByFactor(1.05);
    space->setXRange(xRange);
    space->setYRange(yRangeForValues(plotNumbers_));

    ChartAnimationOperation grow;
    grow.plot = bars;
    grow.key = "grow";
    grow.keyPath = "transform.scale.y";
    grow.fromValue = 0;
    grow.toValue = 1;
    grow.duration = 2.0;
    grow.removedOnCompletion = false;
    grow.delegate = weakChart();
    ChartAnimation::sharedInstance().addAnimationOperation(grow);
}

std::shared_ptr<ChartBarPlot> BarChart::barPlot() const {
    auto g = graph();
    return g ? std::dynamic_pointer_cast<ChartBarPlot>(g->plotWithIdentifier("MainPlot")) : nullptr;
}

// When many labels show, a quarter turn lets neighbours stand side by side; on an iPhone or with a
// bar selected, at most one shows and it lies flat.
void BarChart::setLabelPosition() {
    auto bars = barPlot();
    if (!bars) return;
    if (DeviceHelper::isIPHONE() || selectedIndex_ != -1) {
        bars->setLabelRotation(0);
        bars->setLabelOffset(-5);
    } else {
        bars->setLabelRotation(M_PI / 2);
        bars->setLabelOffset(0);
    }
}

std::optional<std::vector<double>> BarChart::numbersForPlot(ChartPlot&, int field, std::size_t first, std::size_t n) {
    return barNumbers(plotNumbers_, field, first, n);
}

std::optional<ChartFill> BarChart::barFillForBarPlot(ChartBarPlot&, std::size_t recordIndex) {
    // The cast keeps the comparison signed, so -1 matches no record.
    if (std::int64_t(recordIndex) == selectedIndex_) return ChartFill::fillWithColor(imageColor());
    if (recordIndex < prerandomFills().size()) return prerandomFills()[recordIndex];
    return std::nullopt;
}

ChartTextLayerPtr BarChart::dataLabelForPlot(ChartPlot&, std::size_t recordIndex) {
    if (recordIndex >= count()) return nullptr;
    bool selected = std::int64_t(recordIndex) == selectedIndex_;
    // On an iPhone only the selected bar has a label; elsewhere all have one until a bar is
    // selected, then that bar alone.
    bool shown = DeviceHelper::isIPHONE() ? selected : (selectedIndex_ == -1 || selected);
    if (!shown) return nullptr;
    static const ChartTextStyle style = tickStyle();
    std::string label = selected ? xLabelAtIndex(recordIndex) : trimLabel(xLabelAtIndex(recordIndex), 18);
    auto layer = ChartTextLayer::make("(" + label + ", " + yLabelAtIndex(recordIndex) + ")", style);
    layer->setFill(themeBackgroundFill());
    return layer;
}

bool BarChart::barPlotBarWasSelectedAtRecordIndex(ChartBarPlot& plot, std::size_t recordIndex) {
    // With bar 3 selected, a tap on 3 gives -1 and a tap on 5 gives 5. The reload comes last, so
    // that fills and labels are asked for again under the new selection and label position.
    selectedIndex_ = selectedIndex_ == std::int64_t(recordIndex) ? -1 : std::int64_t(recordIndex);
    setLabelPosition();
    plot.reloadData();
    return true;
}
