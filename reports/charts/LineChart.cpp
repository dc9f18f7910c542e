/*
 * Draws the values as a line and lets a touch move a vertical marker across them. Two scatter
 * plots share this object as data source and are told apart by identifier: "MainPlot" yields the
 * values, "TouchPlot" the two ends of the marker. Touch events go through handleTouch, which
 * stores the marker's x in touchPlotX_ and the nearest record in touchIndex_, then reloads the
 * marker plot. The number and label callbacks read that state back.
 */
#include "reports/charts/LineChart.h"

#include <cmath>

#include "foundation/DeviceHelper.h"

// Finds the lowest and highest values, which become the marker's ends. Comparison is strict and in
// single precision, so the first of equal values stays. Both pointers share the description's
// objects and remain null when there are no values, which numberForPlot checks.
LineChart::LineChart(ChartInfoPtr data) : BaseChart(std::move(data)) {
    if (count() == 0) return;
    minYValue_ = plotData()->chartData()[0];
    maxYValue_ = minYValue_;
    for (const auto& value : plotData()->chartData()) {
        if (float(value->doubleValue()) < float(minYValue_->doubleValue())) minYValue_ = value;
        if (float(value->doubleValue()) > float(maxYValue_->doubleValue())) maxYValue_ = value;
    }
}

void LineChart::renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool) {
    createGraph(hostingView, theme);
}

void LineChart::createGraph(ChartGraphHostingView& hostingView, const ChartThemePtr&) {
    // The graph must come first, because the steps below reach it through graph(). The axes are
    // fitted to the main plot before the marker plot is added.
    ChartXYGraphPtr graph = newThemedGraph(hostingView);
    createXAxis();
    createYAxis();
    createMainPlot();
    createTouchPlot();
}

void LineChart::createXAxis() {
    // Shortened texts turned by pi/7; the description's own labels sit 1 further out.
    labelXAxisWithValues(graph()->axisSet()->xAxis(), 15, M_PI / 7, 1.0);
}

void LineChart::createYAxis() { labelYAxisAutomatically(graph()->axisSet()->yAxis()); }

void LineChart::applyPlotStyle(ChartScatterPlot& plot) {
    ChartLineStyle line = majorGridLineStyle();
    line.lineWidth = 2;
    plot.setDataLineStyle(line);
    plot.setDelegate(weakChart());
    plot.setDataSource(weakChart());
    ChartPlotSymbol symbol = ChartPlotSymbol::ellipsePlotSymbol();
    symbol.size = {5, 5};
    symbol.fill = ChartFill::fillWithColor(imageColor());
    symbol.lineStyle = ChartLineStyle{1, darkImageColor()};
    plot.setPlotSymbol(symbol);
}

void LineChart::createMainPlot() {
    auto plot = ChartScatterPlot::make();
    plot->setIdentifier("MainPlot");
    plot->setLabelOffset(4);
    applyPlotStyle(*plot);
    graph()->addPlot(plot);
    fitAxesToPlot(*graph(), plot);
    // Interaction must be allowed for touches to reach the delegate;
    // plotSpaceWillChangePlotRangeTo keeps it from moving the ranges.
    graph()->defaultPlotSpace()->setAllowsUserInteraction(true);
    graph()->defaultPlotSpace()->setDelegate(weakChart());
}

void LineChart::createTouchPlot() {
    // Each new graph starts with the marker hidden at the first record, whatever was touched
    // before.
    touchIndex_ = 0;
    auto plot = ChartScatterPlot::make();
    plot->setFrame(CGRectZero);
    plot->setIdentifier("TouchPlot");
    plot->setHidden(true);
    applyPlotStyle(*plot);
    graph()->addPlot(plot);
    touchPlotX_ = count() > 0 ? xAtIndex(0) : 0;
}

std::shared_ptr<ChartScatterPlot> LineChart::touchPlot() const {
    auto g = graph();
    return g ? std::dynamic_pointer_cast<ChartScatterPlot>(g->plotWithIdentifier("TouchPlot")) : nullptr;
}

std::shared_ptr<ChartScatterPlot> LineChart::mainPlot() const {
    auto g = graph();
    return g ? std::dynamic_pointer_cast<ChartScatterPlot>(g->plotWithIdentifier("MainPlot")) : nullptr;
}

void LineChart::showHideTouchPlot(bool hidden) {
    auto touch = touchPlot();
    // Nothing happens when the state already matches, so a drag does not reload the main plot on
    // every move.
    if (!touch || touch->isHidden() == hidden) return;
    touch->setHidden(hidden);
    // The main plot's labels depend on whether the marker is shown, so they have to be asked for
    // again.
    if (auto main = mainPlot()) main->reloadData();
}

// Turns a touch into a marker position and a record index. With x values 1, 2 and 5, a touch at
// 3.6 rounds to 4; the distances are 3, 2 and 1, so index 2 is chosen. The marker stays at 4 until
// the touch ends, while its label already shows the record at 5.
void LineChart::handleTouch(CGPoint point) {
    auto g = graph();
    if (!g || count() == 0) return;
    CGPoint inPlotArea = g->convertPointToPlotArea(point);
    double x = std::round(g->defaultPlotSpace()->plotPointForPlotAreaViewPoint(inPlotArea).first);
    // The clamp takes the first and last records as the x limits, so it relies on values in
    // ascending x order.
    float first = float(xAtIndex(0)), last = float(xAtIndex(count() - 1));
    if (float(x) < first) x = xAtIndex(0);
    else if (float(x) > last) x = xAtIndex(count() - 1);
    touchPlotX_ = x;
    // An exact match wins at once, else the nearest value (the first of equals).
    std::size_t index = 0;
    double best = 0;
    for (std::size_t i = 0; i < count(); ++i) {
        if (float(xAtIndex(i)) == float(touchPlotX_)) {
            index = i;
            break;
        }
        double distance = std::fabs(xAtIndex(i) - touchPlotX_);
        if (i == 0 || distance < best) {
            best = distance;
            index = i;
        }
    }
    touchIndex_ = std::min(index, count() - 1);
    if (auto touch = touchPlot()) touch->reloadData();
}

std::size_t LineChart::numberOfRecordsForPlot(ChartPlot& plot) {
    if (plot.identifier() == "MainPlot") return count();
    // The marker: a segment from the smallest to the largest value, drawn once there are values.
    if (plot.identifier() == "TouchPlot") return count() > 0 ? 2 : 0;
    return 0;
}

std::optional<double> LineChart::numberForPlot(ChartPlot& plot, int field, std::size_t recordIndex) {
    if (plot.identifier() == "MainPlot") {
        if (recordIndex >= count()) return std::nullopt;
        return field == 0 ? xAtIndex(recordIndex) : yAtIndex(recordIndex);
    }
    if (plot.identifier() == "TouchPlot" && minYValue_) {
        if (field == 0) return touchPlotX_;
        // Both records share one x, which makes the segment vertical. With x 4, minimum 3 and
        // maximum 9 it runs from (4, 3) to (4, 9).
        return recordIndex == 0 ? minYValue_->doubleValue() : maxYValue_->doubleValue();
    }
    return std::nullopt;
}

ChartTextLayerPtr LineChart::dataLabelForPlot(ChartPlot& plot, std::size_t recordIndex) {
    static ChartTextStyle style = tickStyle();
    // The static style is built once, but the colour is set again on each call so that it follows
    // the current chart.
    style.color = imageColor();
    std::string text;
    if (plot.identifier() == "TouchPlot") {
        // Only the upper end of the marker has a label, otherwise the same text would appear at
        // both ends.
        if (recordIndex != 1 || touchIndex_ >= count()) return nullptr;
        text = "(" + xLabelAtIndex(touchIndex_) + "," + yLabelAtIndex(touchIndex_) + ")";
    } else if (plot.identifier() == "MainPlot") {
        auto touch = touchPlot();
        bool markerShown = touch && !touch->isHidden();
        // Value labels on the line appear only on an iPad and only while the marker is hidden.
        if (!DeviceHelper::isIPAD() || markerShown || recordIndex >= count()) return nullptr;
        text = yLabelAtIndex(recordIndex);
    } else {
        return nullptr;
    }
    auto layer = ChartTextLayer::make(text, style);
    layer->setFill(themeBackgroundFill());
    return layer;
}

ChartPlotRange LineChart::plotSpaceWillChangePlotRangeTo(ChartXYPlotSpace& space, ChartPlotRange,
                                                         ChartCoordinate coordinate) {
    // Returning the current range rejects the proposed one, so dragging moves the marker and not
    // the chart.
    return space.plotRangeForCoordinate(coordinate);
}

// A press toggles the marker: when hidden, it appears at the touched point; when visible, it goes
// away. A drag that follows shows it again.
bool LineChart::plotSpaceShouldHandlePointingDeviceDownEvent(ChartXYPlotSpace&, CGPoint point) {
    auto touch = touchPlot();
    if (touch && touch->isHidden()) {
        showHideTouchPlot(false);
        handleTouch(point);
    } else {
        showHideTouchPlot(true);
    }
    return true;
}

bool LineChart::plotSpaceShouldHandlePointingDeviceDraggedEvent(ChartXYPlotSpace&, CGPoint point) {
    showHideTouchPlot(false);
    handleTouch(point);
    return true;
}

bool LineChart::plotSpaceShouldHandlePointingDeviceUpEvent(ChartXYPlotSpace&, CGPoint) {
    // Moves the marker from the rounded touch position onto the x of the chosen record. The bound
    // check covers a chart without values.
    if (touchIndex_ < count()) touchPlotX_ = xAtIndex(touchIndex_);
    if (auto touch = touchPlot()) touch->reloadData();
    return true;
}
