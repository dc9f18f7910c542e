/*
 * Supplies what the concrete charts share: styles taken from the application's theme, random
 * fills, axis labelling, and ready-made graphs and plots. A chart starts with newThemedGraph,
 * styles or labels its axes, then adds a plot from newBarPlot or newPiePlot, which already has the
 * chart as its data source. The description in plotData_ feeds the titles, theme name, labels and
 * numbers. Records are known by their index throughout, so colours, fills, labels and values at
 * one index belong together.
 */
#include "reports/charts/BaseChart.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "foundation/LocalizedStrings.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "foundation/UIColor+Palette.h"
#include "platform/foundation/UTF16.h"

// A null description becomes an empty one, so plotData_ is never null and the methods below use it
// unchecked. The body reads plotData_ because data may have been moved from.
BaseChart::BaseChart(ChartInfoPtr data) : plotData_(data ? std::move(data) : std::make_shared<ChartInfo>()) {
    setTitle(plotData_->title());
    setSection(plotData_->chartType());
}

std::size_t BaseChart::numberOfRecordsForPlot(ChartPlot&) { return count(); }

void BaseChart::applyThemetoGraph(ChartXYGraph& graph) {
    std::string name = plotData_->theme().empty() ? kChartSlateTheme : plotData_->theme();
    applyTheme(ChartTheme::themeNamed(name), graph, ChartTheme::themeNamed(kChartSlateTheme));
}

std::shared_ptr<Theme> BaseChart::currentStyle() const {
    if (auto style = QuorAppDelegate::ApplicationDelegate()->currentStyle()) return style;
    // Before the start-up made one (a chart drawn on its own): the look of the preferences.
    static const std::shared_ptr<Theme> fallback = Theme::getDefaultTheme();
    return fallback;
}

ChartColor BaseChart::imageColor() const { return ChartColor::colorWithCGColor(currentStyle()->imageColor().cgColor()); }

ChartColor BaseChart::darkImageColor() const {
    // darkerColor may give no colour; the tick lines then take the plain image colour.
    auto darker = darkerColor(currentStyle()->imageColor());
    return darker ? ChartColor::colorWithCGColor(darker->cgColor()) : imageColor();
}

namespace {

ChartTextStyle styleOfFont(const UIFont& font, ChartColor color) {
    ChartTextStyle style;
    style.fontName = font.fontName();
    style.fontSize = font.pointSize();
    style.color = color;
    return style;
}

}  // namespace

ChartTextStyle BaseChart::graphTitleStyle() const { return styleOfFont(currentStyle()->MetroRowLabelFont(), imageColor()); }
ChartTextStyle BaseChart::axisTitleStyle() const { return styleOfFont(currentStyle()->RowLabelHeaderFont(), imageColor()); }
ChartTextStyle BaseChart::tickStyle() const { return styleOfFont(currentStyle()->smallFont(), imageColor()); }

// Sets looks and title only. The labelling policy, and the tick locations or number format, come
// from labelXAxisWithValues and labelYAxisAutomatically.
void BaseChart::applyStyletoXAxis(ChartXYAxis& axis) const {
    axis.setMajorGridLineStyle(majorGridLineStyle());
    axis.setMinorGridLineStyle(minorGridLineStyle());
    axis.setAxisLineStyle(axislineStyle());
    axis.setMajorTickLineStyle(majorTickLineStyle());
    axis.setMinorTickLineStyle(minorTickLineStyle());
    axis.setTitleOffset(26);
    axis.setTitleTextStyle(axisTitleStyle());
    axis.setTitle(plotData_->xtitle());
    axis.setLabelTextStyle(tickStyle());
}

void BaseChart::applyStyletoYAxis(ChartXYAxis& axis) const {
    axis.setMajorGridLineStyle(majorGridLineStyle());
    axis.setMinorGridLineStyle(minorGridLineStyle());
    axis.setAxisLineStyle(axislineStyle());
    axis.setMajorTickLineStyle(majorTickLineStyle());
    axis.setMinorTickLineStyle(minorTickLineStyle());
    axis.setTitleOffset(20);
    axis.setTitleTextStyle(axisTitleStyle());
    axis.setTitle(plotData_->ytitle());
    axis.setLabelTextStyle(tickStyle());
    // Radians, as the engine takes every angle.
    axis.setLabelRotation(45.0);
}

ChartColor BaseChart::randomColor() {
    // Locals fix the order of the three draws, which call arguments would leave open. Low bits of
    // 64 make a hue of 0.25; saturation and brightness end at 127 / 256 + 0.5, about 0.996.
    long r1 = Theme::nextRandom(), r2 = Theme::nextRandom(), r3 = Theme::nextRandom();
    UIColor color = UIColor::colorWithHue(double(r1 & 255) / 256, double(r2 & 127) / 256 + 0.5,
                                          double(r3 & 127) / 256 + 0.5, 1);
    return ChartColor::colorWithCGColor(color.cgColor());
}

ChartFill BaseChart::randomFill() {
    return ChartFill::fillWithGradient(ChartGradient::gradientWithBeginningColor(randomColor(), ChartColor::blackColor()));
}

void BaseChart::prepareRandomColors() {
    prerandomColors_.clear();
    for (std::size_t i = 0; i < count(); ++i) prerandomColors_.push_back(randomColor());
}

void BaseChart::prepareRandomFills() {
    // Fill i belongs to record i; without clearing, a second call would append fills that no
    // record index reaches.
    prerandomFills_.clear();
    for (std::size_t i = 0; i < count(); ++i) prerandomFills_.push_back(randomFill());
}

ChartFill BaseChart::themeBackgroundFill() const {
    const std::string& theme = plotData_->theme();
    if (theme == kChartPlainBlackTheme) return plainBlackThemeFill();
    if (theme == kChartDarkGradientTheme) return darkGradientThemeFill();
    if (theme == kChartSlateTheme) return slatethemeFill();
    if (theme == kChartStocksTheme) return stocksThemeFill();
    return plainWhiteThemFill();
}

ChartFill BaseChart::plainBlackThemeFill() { return ChartFill::fillWithColor(ChartColor::blackColor()); }
ChartFill BaseChart::stocksThemeFill() { return ChartFill::fillWithColor(ChartColor::blackColor()); }
ChartFill BaseChart::plainWhiteThemFill() { return ChartFill::fillWithColor(ChartColor::whiteColor()); }

ChartFill BaseChart::darkGradientThemeFill() {
    // Both ends are the same dark grey, 0.1, and the stops between rise to 0.3 at the middle, so
    // the fill is lightest there.
    ChartGradient gradient = ChartGradient::gradientWithBeginningColor(ChartColor::colorWithGenericGray(0.1),
                                                                       ChartColor::colorWithGenericGray(0.1))
                                 .addColorStop(ChartColor::colorWithGenericGray(0.2), 0.3)
                                 .addColorStop(ChartColor::colorWithGenericGray(0.3), 0.5)
                                 .addColorStop(ChartColor::colorWithGenericGray(0.2), 0.6);
    gradient.setAngle(90);
    return ChartFill::fillWithGradient(gradient);
}

ChartFill BaseChart::slatethemeFill() {
    ChartGradient gradient = ChartGradient::gradientWithBeginningColor({0.43, 0.51, 0.63, 1}, {0.70, 0.73, 0.80, 1});
    gradient.setAngle(90);
    return ChartFill::fillWithGradient(gradient);
}

std::string BaseChart::trimLabel(const std::string& text, std::size_t length) {
    std::u16string units = utf16FromUTF8(text);
    if (units.size() <= length) return text;
    // With a length of 18, a text of 20 units keeps 16 and the dots bring it to 18. The guard
    // stops the unsigned subtraction from wrapping for a length of 0 or 1, where only the dots
    // remain.
    std::size_t keep = length >= 2 ? length - 2 : 0;
    // A high surrogate last would leave half a character.
    if (keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
    return substringWithUTF16Range(text, NSMakeRange(0, keep)) + "..";
}

void BaseChart::setTitleDefaultsForGraph(ChartXYGraph& graph, CGRect) {
    graph.setTitle(plotData_->title());
    graph.setTitleTextStyle(graphTitleStyle());
    graph.setTitlePlotAreaFrameAnchor(ChartRectAnchor::Top);
}

// The graph itself has no padding, so the plot area frame reaches its edges; the frame's own
// paddings leave the room for titles and axis labels. A chart needing other room sets them again
// afterwards, as BarChart::createGraph does.
void BaseChart::setPaddingDefaultsForGraph(ChartXYGraph& graph, CGRect) {
    graph.setPaddingLeft(0);
    graph.setPaddingTop(0);
    graph.setPaddingRight(0);
    graph.setPaddingBottom(0);
    ChartPlotAreaFrame& frame = graph.plotAreaFrame();
    frame.setPaddingLeft(20);
    frame.setPaddingRight(5);
    frame.setPaddingBottom(30);
    frame.setPaddingTop(20);
    frame.setBorderLineStyle(std::nullopt);
}

// The limit is applied before narrowing to int: 4294967297 gives 15, where a plain conversion
// could give 1.
int BaseChart::yDecimalDigits() const { return int(std::min<std::uint64_t>(plotData_->yDecimal(), 15)); }

void BaseChart::labelXAxisWithValues(ChartXYAxis& axis, std::size_t trimTo, double rotation, double customOffset) {
    axis.setLabelingPolicy(ChartAxisLabelingPolicy::LocationsProvided);
    applyStyletoXAxis(axis);
    ChartTextStyle style = tickStyle();
    std::vector<ChartAxisLabel> labels;
    // A set, so records sharing an x give one tick there, though each keeps its label.
    std::set<double> locations;
    auto add = [&](const std::string& text, double location, double offset) {
        ChartAxisLabel label(trimTo > 0 ? trimLabel(text, trimTo) : text, style);
        label.setTickLocation(location);
        label.setRotation(rotation);
        label.setOffset(offset);
        labels.push_back(std::move(label));
        locations.insert(location);
    };
    // Each custom entry is a pair of text and location, and one that is no array or is too short
    // is skipped. A list with entries replaces the records' own labels even if all of them are
    // skipped.
    const Array& custom = plotData_->xAxisLabels();
    if (!custom.empty()) {
        for (const Value& entry : custom) {
            if (!entry.isArray() || entry.count() < 2) continue;
            add(entry[std::size_t(0)].stringValue(), ChartData::numberOf(entry[std::size_t(1)]), customOffset);
        }
    } else {
        for (std::size_t i = 0; i < count(); ++i) add(xLabelAtIndex(i), xAtIndex(i), 0);
    }
    axis.setAxisLabels(std::move(labels));
    // The major ticks take the locations first, since the next line moves the set away.
    axis.setMajorTickLocations(locations);
    axis.setMinorTickLocations(std::move(locations));
}

void BaseChart::labelYAxisAutomatically(ChartXYAxis& axis) {
    axis.setLabelingPolicy(ChartAxisLabelingPolicy::Automatic);
    axis.setLabelFormatter(yDecimalDigits());
    applyStyletoYAxis(axis);
}

void BaseChart::fitAxesToPlot(ChartXYGraph& graph, const ChartPlotPtr& plot) {
    auto space = graph.defaultPlotSpace();
    space->scaleToFitPlots({plot});
    // These copies are taken before the widening, so axes and grid lines cover just the fitted
    // ranges while the plot space shows more. With x from 0 to 10, the y axis crosses at 0 and the
    // x axis spans 0 to 10, but the space becomes 11.5 long.
    ChartPlotRange x = space->xRange(), y = space->yRange();
    if (auto axes = graph.axisSet()) {
        axes->xAxis().setOrthogonalPosition(y.location);
        axes->yAxis().setOrthogonalPosition(x.location);
        axes->xAxis().setVisibleRange(x);
        axes->xAxis().setGridLinesRange(y);
        axes->yAxis().setVisibleRange(y);
        axes->yAxis().setGridLinesRange(x);
    }
    x.expandRangeByFactor(1.15);
    y.expandRangeByFactor(1.15);
    space->setXRange(x);
    space->setYRange(y);
}

ChartXYGraphPtr BaseChart::newGraph(ChartGraphHostingView& hostingView) {
    ChartXYGraphPtr graph = ChartXYGraph::make(hostingView.bounds());
    addGraph(graph, std::static_pointer_cast<ChartGraphHostingView>(hostingView.self()));
    return graph;
}

ChartXYGraphPtr BaseChart::newThemedGraph(ChartGraphHostingView& hostingView) {
    ChartXYGraphPtr graph = newGraph(hostingView);
    // The theme goes first, so that the title style, paddings and border set after it win.
    applyThemetoGraph(*graph);
    setTitleDefaultsForGraph(*graph, hostingView.bounds());
    setPaddingDefaultsForGraph(*graph, hostingView.bounds());
    return graph;
}

std::shared_ptr<ChartPieChart> BaseChart::newPiePlot(const ChartGraphHostingView& hostingView, const ChartXYGraph& graph) {
    // Clear at the centre, 30 percent black at nine tenths of the way out and 70 percent at the
    // rim.
    ChartGradient overlay = ChartGradient()
                                .addColorStop(ChartColor::blackColor().colorWithAlphaComponent(0), 0)
                                .addColorStop(ChartColor::blackColor().colorWithAlphaComponent(0.3), 0.9)
                                .addColorStop(ChartColor::blackColor().colorWithAlphaComponent(0.7), 1.0);
    overlay.setGradientType(ChartGradientType::Radial);
    auto pie = ChartPieChart::make();
    pie->setDataSource(weakChart());
    CGRect frame = hostingView.frame();
    // The smaller side decides: without paddings, a view 400 wide and 300 high gives min(105,
    // 140), a radius of 105.
    pie->setPieRadius(std::min((frame.size.height - 2 * graph.paddingLeft()) * 0.7 * 0.5,
                               (frame.size.width - 2 * graph.paddingTop()) * 0.7 * 0.5));
    pie->setIdentifier(title());
    pie->setStartAngle(M_PI / 4);
    pie->setSliceDirection(ChartPieDirection::CounterClockwise);
    pie->setOverlayFill(ChartFill::fillWithGradient(overlay));
    pie->setLabelRotationRelativeToRadius(true);
    pie->setLabelRotation(-M_PI / 2);
    pie->setLabelOffset(-50);
    pie->setEmptyPieLabel(ChartTextLayer::make(LocalizedStrings::getLocalizedString("No data"), graphTitleStyle()));
    return pie;
}

// A label counts as left out when the record has a label and a finite size above 0, yet its index
// is missing from the drawn frames. With frames for records 0 and 2, record 1 gives true, but
// false if its value is 0, as it has no slice.
bool BaseChart::dataLabelLeftOut(ChartPieChart& pie, std::size_t recordIndex) {
    const auto& drawn = pie.drawnLabelFrames();
    // The largest slice's label always has its place: none drawn is a pie not drawn yet.
    if (drawn.empty() || recordIndex >= pie.numberOfRecords() || !pie.cachedDataLabel(recordIndex)) return false;
    const double size = pie.cachedNumber(0, recordIndex);
    if (!std::isfinite(size) || size <= 0) return false;
    return std::none_of(drawn.begin(), drawn.end(), [recordIndex](const auto& label) { return label.first == recordIndex; });
}

std::shared_ptr<ChartBarPlot> BaseChart::newBarPlot() {
    auto bars = ChartBarPlot::make();
    bars->setLineStyle(ChartLineStyle{1, ChartColor::whiteColor()});
    bars->setBarWidth(0.75);
    bars->setBarCornerRadius(4);
    bars->setBarsAreHorizontal(false);
    // weakChart() relies on shared_from_this, so a shared_ptr must already own the chart; a
    // constructor cannot call this. Only the data source is set: a chart that wants taps sets the
    // delegate itself.
    bars->setDataSource(weakChart());
    return bars;
}

std::optional<std::vector<double>> BaseChart::barNumbers(const std::vector<double>& tips, int field, std::size_t first,
                                                         std::size_t n) {
    if (field != 0 && field != 1) return std::nullopt;
    std::vector<double> numbers;
    // The answer has exactly n numbers, with 0 for tips past the end. For tips 4 and 7, a run of 2
    // from record 1 gives locations 1, 2 and tips 7, 0.
    for (std::size_t i = first; i < first + n; ++i) {
        if (field == 1) numbers.push_back(i < tips.size() ? tips[i] : 0);
        else numbers.push_back(double(i));
    }
    return numbers;
}
