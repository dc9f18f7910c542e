/*
 * Draws a pie that turns into place and lets the user select one slice at a time. createGraph
 * resets the selection, starts the turn and adds the plot; createLegend then attaches a legend to
 * that graph. Two fields steer the callbacks: piePlotIsRotating_ holds back data labels until the
 * turn is over, and selectedIndex_ decides fill, offset, labels and legend titles. A tap on a
 * slice changes the selection and reloads the pie so that the callbacks run again.
 */
#include "reports/charts/PieChart.h"

#include "foundation/DeviceHelper.h"
#include "foundation/OrietnationViewController.h"
#include "platform/chart/ChartAnimation.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/ErrorLog.h"

// Colours are prepared before any drawing, because sliceFillForPieChart looks them up by record
// index.
PieChart::PieChart(ChartInfoPtr data) : BaseChart(std::move(data)) { prepareRandomColors(); }

void PieChart::renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool) {
    // The legend is built from graph(), so the graph has to exist first.
    createGraph(hostingView, theme);
    createLegend();
}

CGPoint PieChart::centerAnchor() const {
    // A host that is missing or of another class counts as landscape, which puts the centre left
    // of the middle.
    auto screen = std::dynamic_pointer_cast<OrietnationViewController>(chartHostViewController());
    bool portrait = screen && screen->isPortrait();
    if (DeviceHelper::isIPHONE()) return portrait ? CGPoint{0.5, 0.7} : CGPoint{0.25, 0.5};
    return portrait ? CGPoint{0.5, 0.65} : CGPoint{0.35, 0.5};
}

void PieChart::createGraph(ChartGraphHostingView& hostingView, const ChartThemePtr&) {
    selectedIndex_ = kNoSelection;
    ChartXYGraphPtr graph = newThemedGraph(hostingView);
    graph->setAxisSet(nullptr);

    auto pie = newPiePlot(hostingView, *graph);
    pie->setIdentifier("MainPlot");
    pie->setCenterAnchor(centerAnchor());
    pie->setDelegate(weakChart());

    float from = float(pie->startAngle());
    // A quarter turn downwards in angle: a start angle of 1.571 ends at about 0.
    float to = float(from - M_PI / 2);
    ChartAnimationOperation turn;
    turn.plot = pie;
    turn.key = "startAngle";
    turn.keyPath = "startAngle";
    turn.fromValue = from;
    turn.toValue = to;
    turn.duration = 2.0;
    turn.curve = ChartAnimationCurve::EaseIn;
    turn.removedOnCompletion = true;
    turn.delegate = weakChart();
    // Set before the plot is added, so that labels requested during the turn are already withheld.
    piePlotIsRotating_ = true;
    ChartAnimation::sharedInstance().addAnimationOperation(turn);
    graph->addPlot(pie);
}

void PieChart::createLegend() {
    auto legend = ChartLegend::legendWithGraph(*graph());
    legend->setNumberOfColumns(2);
    legend->setFill(ChartFill::fillWithColor(ChartColor::whiteColor()));
    legend->setBorderLineStyle(majorGridLineStyle());
    legend->setTextStyle(tickStyle());
    legend->setCornerRadius(5);
    graph()->setLegend(legend);
    graph()->setLegendAnchor(ChartRectAnchor::BottomRight);
}

std::shared_ptr<ChartPieChart> PieChart::piePlot() const {
    auto g = graph();
    return g ? std::dynamic_pointer_cast<ChartPieChart>(g->plotWithIdentifier("MainPlot")) : nullptr;
}

void PieChart::animationDidStop(const std::string& key, bool) {
    // The turn of a picture's own pie may end while the one on screen still turns.
    if (auto pie = piePlot(); pie && ChartAnimation::sharedInstance().isAnimating(pie.get(), key)) return;
    piePlotIsRotating_ = false;
    std::weak_ptr<PieChart> weak = std::static_pointer_cast<PieChart>(shared_from_this());
    // The labels come back through a reload 0.4 seconds after the turn. The weak pointer lets the
    // chart be destroyed in the meantime, and the pie is looked up again because the graph may
    // have been replaced or removed by then.
    DispatchQueue::main()->after(0.4, [weak] {
        if (auto chart = weak.lock())
            if (auto pie = chart->piePlot()) pie->reloadData();
    });
}

std::optional<double> PieChart::numberForPlot(ChartPlot&, int field, std::size_t recordIndex) {
    // Field 0 is the slice's size; other fields get the record index.
    if (field == 0) return recordIndex < count() ? yAtIndex(recordIndex) : 0;
    return double(recordIndex);
}

ChartTextLayerPtr PieChart::dataLabelForPlot(ChartPlot&, std::size_t recordIndex) {
    if (piePlotIsRotating_ || recordIndex >= count()) return nullptr;
    bool selected = recordIndex == selectedIndex_;
    // A phone labels only the selected slice. Other devices label every slice until one is
    // selected, then just that one.
    bool shown = DeviceHelper::isIPHONE() ? selected : (selectedIndex_ == kNoSelection || selected);
    if (!shown) return nullptr;
    // Built from the tick style of the first pie that needs it, then shared by later ones.
    static const ChartTextStyle white = [this] {
        ChartTextStyle style = tickStyle();
        style.color = ChartColor::whiteColor();
        return style;
    }();
    return ChartTextLayer::make(yLabelAtIndex(recordIndex), white);
}

std::optional<std::string> PieChart::legendTitleForPieChart(ChartPieChart& pie, std::size_t recordIndex) {
    if (recordIndex >= count()) return std::nullopt;
    if (selectedIndex_ == kNoSelection) {
        // A label with no room on its slice is read beside the slice's name.
        if (dataLabelLeftOut(pie, recordIndex)) return trimLabel(xLabelAtIndex(recordIndex), 18) + ", " + yLabelAtIndex(recordIndex);
        return trimLabel(xLabelAtIndex(recordIndex), 18);
    }
    // During a selection only the chosen slice has a legend title, with its name untrimmed; the
    // others return none.
    if (recordIndex == selectedIndex_) return xLabelAtIndex(recordIndex) + ", " + yLabelAtIndex(recordIndex);
    return std::nullopt;
}

std::optional<ChartFill> PieChart::sliceFillForPieChart(ChartPieChart&, std::size_t recordIndex) {
    // kNoSelection is far above any real record index, so without a selection this comparison
    // fails for each slice.
    if (recordIndex == selectedIndex_) return ChartFill::fillWithColor(imageColor());
    if (recordIndex < prerandomColors().size()) return ChartFill::fillWithColor(prerandomColors()[recordIndex]);
    return std::nullopt;
}

std::optional<double> PieChart::radialOffsetForPieChart(ChartPieChart&, std::size_t recordIndex) {
    return recordIndex == selectedIndex_ ? 25 : 0;
}

bool PieChart::plotDataLabelWasSelectedAtRecordIndex(ChartPlot& plot, std::size_t recordIndex) {
    logLine("Data label for '" + plot.identifier() + "' was selected at index " + std::to_string(int(recordIndex)) + ".");
    return true;
}

bool PieChart::pieChartSliceWasSelectedAtRecordIndex(ChartPieChart& pie, std::size_t recordIndex) {
    // Tapping slice 2 selects it, tapping it again clears the selection, and tapping 3 while 2 is
    // selected moves straight to 3.
    selectedIndex_ = selectedIndex_ == recordIndex ? kNoSelection : recordIndex;
    pie.reloadData();
    return true;
}
