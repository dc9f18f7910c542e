/*
 * Checks what pie, bar and scatter plots draw and which element a tap hits. bareGraph gives a plot
 * area of known size without paddings, axes or border, so expected pixels can be worked out by
 * hand and an untouched pixel has alpha 0. render lays the graph out and draws it into a bitmap;
 * the tests then compare pixels, ask the plot for its geometry, or send taps that the Numbers
 * object records. Plot space ranges are set before rendering, because they decide where the data
 * lands.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/chart/ChartBarPlot.h"
#include "platform/chart/ChartPieChart.h"
#include "platform/chart/ChartScatterPlot.h"
#include "platform/chart/ChartXYGraph.h"
#include "tests/platform/chart/ChartTesting.h"

namespace {

// A graph whose plot area is exactly (0, 0, 200, 100): no paddings.
ChartXYGraphPtr bareGraph() {
    auto graph = ChartXYGraph::make(CGRectMake(0, 0, 200, 100));
    // The four setters share one signature, so a list of member pointers can clear each padding in
    // turn.
    for (auto set : {&ChartXYGraph::setPaddingLeft, &ChartXYGraph::setPaddingTop, &ChartXYGraph::setPaddingRight,
                     &ChartXYGraph::setPaddingBottom})
        (graph.get()->*set)(0);
    graph->setAxisSet(nullptr);
    graph->plotAreaFrame().setBorderLineStyle(std::nullopt);
    return graph;
}

// The sine is subtracted because pixel rows grow downwards while angles grow counter-clockwise.
CGPoint onCircle(CGPoint c, double r, double a) { return {c.x + r * std::cos(a), c.y - r * std::sin(a)}; }

// The bitmap has one pixel per point, so plot coordinates can be used directly as pixel positions.
Bitmap render(ChartXYGraph& graph) {
    Bitmap bitmap(int(graph.bounds().size.width), int(graph.bounds().size.height));
    CGContext context(bitmap);
    graph.layoutAndRenderInContext(context);
    return bitmap;
}

}  // namespace

TEST(ChartPieChart, SlicesRunCounterClockwiseFromTheStartAngleInProportion) {
    auto data = std::make_shared<Numbers>();
    data->y = {1, 2, 1};
    auto graph = bareGraph();
    auto pie = ChartPieChart::make();
    pie->setDataSource(data);
    pie->setDelegate(data);
    pie->setPieRadius(40);
    pie->setStartAngle(M_PI / 4);
    pie->setSliceDirection(ChartPieDirection::CounterClockwise);
    graph->addPlot(pie);
    Bitmap bitmap = render(*graph);

    auto slices = pie->slices(*graph->defaultPlotSpace());
    ASSERT_EQ(slices.size(), 3u);
    // The values 1, 2, 1 add up to 4 and take a quarter, a half and a quarter of the turn: the
    // slices start at pi/4, 3 pi/4 and 7 pi/4, and the last ends one full turn after the start.
    EXPECT_NEAR(slices[0].startAngle, M_PI / 4, 1e-12);
    EXPECT_NEAR(slices[1].startAngle, M_PI / 4 + M_PI / 2, 1e-12);
    EXPECT_NEAR(slices[2].endAngle, M_PI / 4 + 2 * M_PI, 1e-12);

    // Probes in the middle of each slice hit it and show the default palette's colour.
    const CGPoint center{100, 50};
    // Halfway through the slices: pi/4 to 3 pi/4 gives pi/2, 3 pi/4 to 7 pi/4 gives 5 pi/4, and 7
    // pi/4 to 9 pi/4 gives 2 pi.
    const double middles[] = {M_PI / 2, M_PI + M_PI / 4 - 0.0, 2 * M_PI};
    const RGBA8 colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (std::size_t i = 0; i < 3; ++i) {
        CGPoint p = onCircle(center, 20, middles[i]);
        EXPECT_EQ(pie->sliceIndexAtPoint(p, *graph->defaultPlotSpace()), i);
        EXPECT_EQ(bitmap.pixel(int(p.x), int(p.y)), colours[i]) << i;
        EXPECT_TRUE(graph->pointingDeviceDownEvent(p));
    }
    EXPECT_EQ(data->taps, (std::vector<std::string>{"slice 0", "slice 1", "slice 2"}));
    // The point is 45 above the centre, just outside the radius of 40, so no index comes back.
    EXPECT_FALSE(pie->sliceIndexAtPoint({100, 5}, *graph->defaultPlotSpace()));
}

TEST(ChartPieChart, ValuesThatAreNotPositiveNumbersDrawNoSlice) {
    auto data = std::make_shared<Numbers>();
    data->y = {NAN, -3, INFINITY, 0};
    auto graph = bareGraph();
    auto pie = ChartPieChart::make();
    pie->setDataSource(data);
    graph->addPlot(pie);
    Bitmap bitmap = render(*graph);
    // NaN never equals itself, so this comparison also fails if a bad value finds its way into the
    // angles.
    for (const auto& s : pie->slices(*graph->defaultPlotSpace())) EXPECT_EQ(s.startAngle, s.endAngle);
    EXPECT_EQ(bitmap.pixel(100, 50).a, 0);
}

// A data source whose every fill answer is a new colour, as a chart of random colours does:
// what a draw shows depends only on the last reload.
struct NewColourEachAsk : Numbers {
    int asked = 0;
    ChartFill next() {
        // Counting before the colour is made turns the odd answers blue and the even ones black:
        // the first is blue, the second black.
        ++asked;
        return ChartFill::fillWithColor({0, 0, double(asked % 2), 1});
    }
    std::optional<ChartFill> barFillForBarPlot(ChartBarPlot&, std::size_t) override { return next(); }
    std::optional<ChartFill> sliceFillForPieChart(ChartPieChart&, std::size_t) override { return next(); }
};

TEST(ChartPlotFills, AreAskedAtEachReloadAndHeldThroughRedraws) {
    for (bool pie : {false, true}) {
        SCOPED_TRACE(pie ? "pie" : "bars");
        auto data = std::make_shared<NewColourEachAsk>();
        data->y = {10};
        auto graph = bareGraph();
        ChartPlotPtr plot;
        if (pie) {
            auto slices = ChartPieChart::make();
            slices->setPieRadius(40);
            plot = slices;
        } else {
            plot = ChartBarPlot::make();
            // X 0 falls in the middle of -1 to 1, at pixel 100, and the value 10 fills the whole
            // height, so the bar covers row 70. The pie covers it too, 20 below its centre with a
            // radius of 40.
            graph->defaultPlotSpace()->setXRange({-1, 2});
            graph->defaultPlotSpace()->setYRange({0, 10});
        }
        plot->setDataSource(data);
        graph->addPlot(plot);
        // Both kinds cover the middle of the graph.
        const RGBA8 first = render(*graph).pixel(100, 70);
        EXPECT_EQ(first, (RGBA8{0, 0, 255, 255}));
        EXPECT_EQ(render(*graph).pixel(100, 70), first);
        EXPECT_EQ(render(*graph).pixel(100, 70), first);
        // One value needs one fill, so three renders after a single load have asked once.
        EXPECT_EQ(data->asked, 1);
        // The reload makes the plot ask again, and the second answer is black.
        graph->reloadData();
        EXPECT_EQ(render(*graph).pixel(100, 70), (RGBA8{0, 0, 0, 255}));
        EXPECT_EQ(data->asked, 2);
    }
}

// A slice that is not drawn (zero, negative or no number) has no label; a pie with no slice
// at all shows its empty label at the centre.
TEST(ChartPieChart, OnlyDrawnSlicesAreLabelledAndAnEmptyPieSaysSo) {
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<std::size_t> labelled;
        bool empty;
    } cases[] = {
        {"all zero", {0, 0, 0}, {}, true},
        {"one negative", {30, -20, 10}, {0, 2}, false},
        {"no numbers", {NAN, -3, INFINITY}, {}, true},
        {"one slice", {0, 5}, {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = std::make_shared<Numbers>();
        data->y = c.values;
        // Each value gets a label text, even one that draws no slice, so a missing label is due to
        // the value and not to the text.
        data->labels.assign(c.values.size(), "label");
        auto graph = bareGraph();
        auto pie = ChartPieChart::make();
        pie->setDataSource(data);
        pie->setPieRadius(40);
        auto empty = ChartTextLayer::make("No data", {});
        // Times 255 this gives 51, 102 and 153, the colour looked for at the centre.
        empty->setFill(ChartFill::fillWithColor({0.2, 0.4, 0.6, 1}));
        pie->setEmptyPieLabel(empty);
        graph->addPlot(pie);
        Bitmap bitmap = render(*graph);
        std::vector<std::size_t> labelled;
        for (const auto& [index, frame] : pie->drawnLabelFrames()) labelled.push_back(index);
        EXPECT_EQ(labelled, c.labelled);
        EXPECT_EQ(pie->hasSlices(), !c.empty);
        // The empty label's background at the centre, and nothing else anywhere.
        EXPECT_EQ(bitmap.pixel(100, 50) == (RGBA8{51, 102, 153, 255}), c.empty);
        if (c.empty) {
            // This pixel is 30 above the centre, inside the radius of 40, so a slice drawn by
            // mistake would show here.
            EXPECT_EQ(bitmap.pixel(100, 20).a, 0);
        }
    }
}

TEST(ChartPieChart, ARadialOffsetMovesTheSliceOutAlongItsMiddle) {
    struct Offset : Numbers {
        std::optional<double> radialOffsetForPieChart(ChartPieChart&, std::size_t i) override { return i == 0 ? 25 : 0; }
    };
    auto data = std::make_shared<Offset>();
    data->y = {1, 1};
    auto graph = bareGraph();
    auto pie = ChartPieChart::make();
    pie->setDataSource(data);
    pie->setStartAngle(0);
    pie->setSliceDirection(ChartPieDirection::CounterClockwise);
    graph->addPlot(pie);
    // The bitmap is not used; the render is there to lay the graph out before the slices' centres
    // are read.
    render(*graph);
    auto slices = pie->slices(*graph->defaultPlotSpace());
    // Slice 0 spans 0 to pi: its middle points straight up.
    EXPECT_NEAR(slices[0].center.x, 100, 1e-9);
    // The middle of slice 0 is at pi/2, so the offset of 25 goes entirely into y: 50 - 25 = 25.
    // Slice 1 has offset 0 and keeps the pie's centre.
    EXPECT_NEAR(slices[0].center.y, 25, 1e-9);
    EXPECT_EQ(slices[1].center, (CGPoint{100, 50}));
}

TEST(ChartBarPlot, TheEnclosingRangeSpansTheOuterBarEdges) {
    auto data = std::make_shared<Numbers>();
    data->x = {0, 1, 2};
    data->y = {3, 1, 2};
    auto bars = ChartBarPlot::make();
    bars->setDataSource(data);
    bars->setBarWidth(0.75);
    // Half a bar width, 0.375, is added beyond the first and last x: -0.375 to 2.375 is a length
    // of 2.75.
    EXPECT_EQ(bars->plotRangeEnclosingBars(), (ChartPlotRange{-0.375, 2.75}));
    // The x values stay, yet without y values there are no bars and so no range. The change is
    // seen through the reload.
    data->y.clear();
    bars->reloadData();
    EXPECT_FALSE(bars->plotRangeEnclosingBars());
}

TEST(ChartBarPlot, BarsStandOnTheBaseAndATapNamesTheBar) {
    auto data = std::make_shared<Numbers>();
    data->x = {0, 1};
    data->y = {5, 10};
    auto graph = bareGraph();
    auto bars = ChartBarPlot::make();
    bars->setDataSource(data);
    bars->setDelegate(data);
    bars->setBarWidth(0.5);
    bars->setFill(ChartFill::fillWithColor({0, 0, 1, 1}));
    graph->addPlot(bars);
    // Two units over 200 pixels make 100 pixels a unit, so the bars stand at 50 and 150 and are 50
    // pixels wide.
    graph->defaultPlotSpace()->setXRange({-0.5, 2});
    graph->defaultPlotSpace()->setYRange({0, 10});
    Bitmap bitmap = render(*graph);
    // Bar 0: x 0 is pixel 50, height 5 of 10: from y 100 up to 50.
    EXPECT_EQ(bitmap.pixel(50, 75), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(bitmap.pixel(50, 40).a, 0);
    EXPECT_EQ(bitmap.pixel(150, 20), (RGBA8{0, 0, 255, 255}));
    EXPECT_TRUE(graph->pointingDeviceDownEvent({150, 20}));
    // Row 40 is above the top of bar 0, which ends at row 50: a tap in a bar's column but outside
    // the bar is not taken and leaves no record.
    EXPECT_FALSE(graph->pointingDeviceDownEvent({50, 40}));
    EXPECT_EQ(data->taps, (std::vector<std::string>{"bar 1"}));
}

TEST(ChartBarPlot, TheGrowScaleRaisesBarsFromTheBase) {
    auto data = std::make_shared<Numbers>();
    data->y = {10};
    auto graph = bareGraph();
    auto bars = ChartBarPlot::make();
    bars->setDataSource(data);
    bars->setFill(ChartFill::fillWithColor({0, 0, 1, 1}));
    graph->addPlot(bars);
    graph->defaultPlotSpace()->setXRange({-1, 2});
    graph->defaultPlotSpace()->setYRange({0, 10});
    // At full scale the bar fills rows 0 to 100. At half scale it keeps its foot on row 100 and
    // reaches up to row 50, so row 70 is blue and row 30 empty.
    bars->setPresentationValue("transform.scale.y", 0.5);
    Bitmap half = render(*graph);
    EXPECT_EQ(half.pixel(100, 70).b, 255);
    EXPECT_EQ(half.pixel(100, 30).a, 0);
}

TEST(ChartScatterPlot, APointWithoutANumberBreaksTheLineAndTapsFindTheNearestSymbol) {
    auto data = std::make_shared<Numbers>();
    data->x = {0, 1, 2, 3};
    // Point 2 has an x but no y, so it can have neither a symbol nor a line to its neighbours.
    data->y = {0, 1, NAN, 1};
    data->labels = {"a", "", "c", "d"};
    auto graph = bareGraph();
    auto plot = ChartScatterPlot::make();
    plot->setDataSource(data);
    plot->setDelegate(data);
    plot->setDataLineStyle(ChartLineStyle{3, {1, 0, 0, 1}});
    ChartPlotSymbol symbol;
    symbol.size = {8, 8};
    symbol.fill = ChartFill::fillWithColor({0, 0, 1, 1});
    plot->setPlotSymbol(symbol);
    graph->addPlot(plot);
    // Both axes get 50 pixels a unit, which puts point 1 at (50, 50) and point 3 at (150, 50).
    graph->defaultPlotSpace()->setXRange({0, 4});
    graph->defaultPlotSpace()->setYRange({0, 2});
    Bitmap bitmap = render(*graph);
    // (0,0)-(1,1) joined: pixel at x 0.5 (25), y 0.5 (75) is red; nothing between 1 and 3.
    EXPECT_GT(bitmap.pixel(25, 75).r, 200);
    EXPECT_EQ(bitmap.pixel(100, 50).a, 0);
    EXPECT_EQ(bitmap.pixel(150, 50), (RGBA8{0, 0, 255, 255}));  // symbol of point 3

    EXPECT_EQ(plot->indexOfVisiblePointClosestToPoint({147, 53}, *graph->defaultPlotSpace()), 3u);
    // The spot is 50 pixels from points 1 and 3 alike, and the search gives up rather than return
    // something that far away.
    EXPECT_FALSE(plot->indexOfVisiblePointClosestToPoint({100, 50}, *graph->defaultPlotSpace()));
    // Label "d" sits above point 3; a tap on it goes to the label first.
    auto d = plot->dataLabelIndexAtPoint({150, 50 - 4 - 5});
    EXPECT_EQ(d, 3u);
    // The tap is 4 pixels up, half the symbol, and 5 more into the label. The second tap is one
    // pixel off point 1, whose label is empty, so it goes to the symbol.
    graph->pointingDeviceDownEvent({150, 50 - 4 - 5});
    graph->pointingDeviceDownEvent({51, 49});
    EXPECT_EQ(data->taps, (std::vector<std::string>{"label 3", "symbol 1"}));
}
