/*
 * Plots points copied from the chart data when the object is made. renderInLayer sets up graph,
 * line and symbols and names this chart as data source and delegate; numberForPlot then reads the
 * copy, while label texts are read from the chart data by the same index. A tap on a symbol puts
 * one annotation on the plot area, and symbolTextAnnotation_ keeps it so that the next tap or
 * killGraph can take it off.
 */
#include "reports/charts/SimpleScatterPlot.h"

#include "platform/chart/ChartScatterPlot.h"

// plotNumbers_ must stay as long as the chart data: a tap checks its index against count() and
// then reads plotNumbers_ with it.
SimpleScatterPlot::SimpleScatterPlot(ChartInfoPtr data) : BaseChart(std::move(data)) {
    for (std::size_t i = 0; i < count(); ++i) {
        Dictionary entry;
        entry.set("x", chartDataAtIndex(i).xValue());
        entry.set("y", chartDataAtIndex(i).value());
        plotNumbers_.push_back(std::move(entry));
    }
}

// The theme passed in is not used; the graph comes from newThemedGraph. Of the 51 radians below,
// eight full turns drop out and about 0.73 radians remain, so the x labels stand at roughly 42
// degrees.
void SimpleScatterPlot::renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr&, bool) {
    ChartXYGraphPtr graph = newThemedGraph(hostingView);
    ChartPlotAreaFrame& frame = graph->plotAreaFrame();
    frame.setPaddingTop(0);
    frame.setPaddingRight(10);
    frame.setPaddingBottom(75);
    frame.setPaddingLeft(20);
    frame.setBorderLineStyle(std::nullopt);
    graph->setTitleTextStyle(graphTitleStyle());

    // Whole texts turned by 51 radians, as the engine takes every angle.
    labelXAxisWithValues(graph->axisSet()->xAxis(), 0, 51.0, 0);
    labelYAxisAutomatically(graph->axisSet()->yAxis());

    auto plot = ChartScatterPlot::make();
    plot->setIdentifier("Data Source Plot");
    ChartLineStyle line = majorGridLineStyle();
    line.lineWidth = 3;
    plot->setDataLineStyle(line);
    plot->setDataSource(weakChart());
    plot->setDelegate(weakChart());
    ChartPlotSymbol symbol = ChartPlotSymbol::ellipsePlotSymbol();
    symbol.size = {7, 7};
    symbol.fill = ChartFill::fillWithColor(imageColor());
    symbol.lineStyle = ChartLineStyle{1, darkImageColor()};
    plot->setPlotSymbol(symbol);
    graph->addPlot(plot);
    fitAxesToPlot(*graph, plot);
}

void SimpleScatterPlot::removeAnnotation() {
    if (!symbolTextAnnotation_) return;
    if (auto g = graph()) g->plotAreaFrame().plotArea().removeAnnotation(symbolTextAnnotation_);
    symbolTextAnnotation_.reset();
}

void SimpleScatterPlot::killGraph() {
    // The annotation comes off while the graph still exists; the base call drops the graphs.
    if (!graphs().empty()) removeAnnotation();
    BaseChart::killGraph();
}

std::optional<double> SimpleScatterPlot::numberForPlot(ChartPlot&, int field, std::size_t recordIndex) {
    if (recordIndex >= plotNumbers_.size()) return std::nullopt;
    return ChartData::numberOf(plotNumbers_[recordIndex].get(field == 0 ? "x" : "y"));
}

ChartTextLayerPtr SimpleScatterPlot::dataLabelForPlot(ChartPlot&, std::size_t recordIndex) {
    if (recordIndex >= count()) return nullptr;
    static const ChartTextStyle style = [this] {
        ChartTextStyle s;
        s.color = imageColor();
        return s;
    }();
    return ChartTextLayer::make(yLabelAtIndex(recordIndex), style);
}

ChartPlotRange SimpleScatterPlot::plotSpaceWillChangePlotRangeTo(ChartXYPlotSpace&, ChartPlotRange proposed,
                                                                 ChartCoordinate coordinate) {
    if (coordinate != ChartCoordinate::X) return proposed;
    // Starts at -1 with length 6, so it ends at 5. A proposed {3, 4} would end at 7 and is moved
    // to {1, 4}; {-3, 4} becomes {-1, 4}. The start is fitted last, so a range longer than 6
    // begins at -1.
    const ChartPlotRange allowed{-1, 6};
    proposed.shiftEndToFitInRange(allowed);
    proposed.shiftLocationToFitInRange(allowed);
    return proposed;
}

bool SimpleScatterPlot::scatterPlotPlotSymbolWasSelectedAtRecordIndex(ChartScatterPlot&, std::size_t recordIndex) {
    auto g = graph();
    if (!g || recordIndex >= count()) return true;
    // The old annotation must go first: once the pointer is overwritten, nothing here could remove
    // it from the plot area.
    removeAnnotation();
    auto text = ChartTextLayer::make("(" + xLabelAtIndex(recordIndex) + "," + yLabelAtIndex(recordIndex) + ")", tickStyle());
    const Dictionary& point = plotNumbers_[recordIndex];
    symbolTextAnnotation_ = std::make_shared<ChartPlotSpaceAnnotation>(
        g->defaultPlotSpace(), std::make_pair(ChartData::numberOf(point.get("x")), ChartData::numberOf(point.get("y"))));
    symbolTextAnnotation_->setContentLayer(text);
    symbolTextAnnotation_->setDisplacement({0, 20});
    g->plotAreaFrame().plotArea().addAnnotation(symbolTextAnnotation_);
    g->setNeedsDisplay();
    return true;
}
