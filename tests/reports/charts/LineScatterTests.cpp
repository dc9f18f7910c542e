/*
 * Checks how touches on a line chart and a scatter plot become a marker position, a selected index
 * and a label, mostly with three points whose x values 1, 2 and 4 leave a gap. Some tests hand
 * view points straight to the graph's pointing-device events, others send drags and taps in screen
 * coordinates through the driver, so the route from the screen to the graph is exercised too.
 * Charts that are touched go through showChart first, because the graph, its plot space and the
 * marker are read from the drawn chart. The range test calls its method on a chart that was not
 * shown.
 */
#include <gtest/gtest.h>

#include "platform/chart/ChartScatterPlot.h"
#include "reports/charts/LineChart.h"
#include "reports/charts/SimpleScatterPlot.h"
#include "tests/reports/charts/ChartFixtures.h"

namespace {

// The missing x of 3 keeps index and x apart: index 2 is x 4, so a test that mixed the two up
// would fail.
ChartInfoPtr atOneTwoFour() {
    return describe("Load", {{"Mon", 5, "5%", 1}, {"Tue", 9, "9%", 2}, {"Thu", 7, "7%", 4}});
}

// A graph point at a data x on the middle line of the chart.
CGPoint atX(const BaseChart& chart, double x) {
    // The conversion uses the plot space's present ranges, so a point has to be computed again if
    // they change. An x beyond the data, such as -3 or 9, is allowed.
    auto graph = chart.graph();
    return graph->defaultPlotSpace()->viewPointForPlotPoint(x, graph->defaultPlotSpace()->yRange().midPoint());
}

}  // namespace

TEST(LineMarkerSnaps, DraggingRoundsToAWholeXAndReleasingSnapsToTheNearestValue) {
    UIDriver driver;
    auto chart = std::make_shared<LineChart>(atOneTwoFour());
    showChart(driver, chart);
    auto graph = chart->graph();
    auto touch = chart->touchPlot();
    ASSERT_TRUE(touch);
    EXPECT_TRUE(touch->isHidden());
    EXPECT_EQ(chart->touchPlotX(), 1);

    graph->pointingDeviceDownEvent(atX(*chart, 1));
    EXPECT_FALSE(touch->isHidden());
    // 3.4 rounds to 3, where there is no value. The marker stays on 3 during the drag while the
    // index already names a real point.
    graph->pointingDeviceDraggedEvent(atX(*chart, 3.4));
    EXPECT_EQ(chart->touchPlotX(), 3);
    EXPECT_EQ(chart->touchIndex(), 1u);  // 2 and 4 are both 1 away: the first wins
    // Record 1 is the marker's upper end and carries the text of the selected point; record 0, the
    // lower end, has none.
    EXPECT_EQ(chart->dataLabelForPlot(*touch, 1)->text(), "(Tue,9%)");
    EXPECT_FALSE(chart->dataLabelForPlot(*touch, 0));
    // Releasing moves the marker from 3 to the x of index 1, which is 2.
    graph->pointingDeviceUpEvent(atX(*chart, 3.4));
    EXPECT_EQ(chart->touchPlotX(), 2);
    // The marker spans the smallest to the largest value.
    EXPECT_EQ(touch->cachedNumber(0, 0), 2);
    // The first argument is the field, 0 for x and 1 for y, and the second the record: y runs from
    // Mon's 5 to Tue's 9, whatever point is selected.
    EXPECT_EQ(touch->cachedNumber(1, 0), 5);
    EXPECT_EQ(touch->cachedNumber(1, 1), 9);

    // Past the ends: the first and the last value.
    graph->pointingDeviceDraggedEvent(atX(*chart, -3));
    EXPECT_EQ(chart->touchPlotX(), 1);
    EXPECT_EQ(chart->touchIndex(), 0u);
    graph->pointingDeviceDraggedEvent(atX(*chart, 9));
    EXPECT_EQ(chart->touchPlotX(), 4);
    EXPECT_EQ(chart->touchIndex(), 2u);
    // Neither scrolling nor zooming moved the chart.
    EXPECT_EQ(graph->defaultPlotSpace()->xRange().midPoint(), 2.5);
}

TEST(LineChart, ATapWhileTheMarkerShowsHidesItAndTheTabletLabelsComeBack) {
    UIDriver driver;
    auto chart = std::make_shared<LineChart>(atOneTwoFour());
    showChart(driver, chart);
    auto main = chart->mainPlot();
    EXPECT_EQ(chart->dataLabelForPlot(*main, 0)->text(), "5%");
    EXPECT_EQ(chart->dataLabelForPlot(*main, 0)->fill(), BaseChart::plainWhiteThemFill());

    // Through the screen: a drag from Mon to near Thu, as a finger would.
    CGPoint from = screenPoint(*chart, 1, 6), to = screenPoint(*chart, 3.8, 6);
    // 3.8 rounds to 4, which is Thu's own x, so the marker needs no further snapping here.
    driver.drag(from, to);
    EXPECT_FALSE(chart->touchPlot()->isHidden());
    EXPECT_EQ(chart->touchPlotX(), 4);
    // The points' own labels are withheld while the marker shows.
    EXPECT_FALSE(chart->dataLabelForPlot(*main, 0));

    driver.tapAt(from.x, from.y);
    EXPECT_TRUE(chart->touchPlot()->isHidden());
    EXPECT_EQ(chart->dataLabelForPlot(*main, 0)->text(), "5%");
}

TEST(LineChart, APhoneNeverLabelsThePoints) {
    UIDriver driver("iphone");
    auto chart = std::make_shared<LineChart>(atOneTwoFour());
    showChart(driver, chart);
    EXPECT_FALSE(chart->dataLabelForPlot(*chart->mainPlot(), 0));
}

TEST(LineChart, TheXAxisTakesTheDescriptionsLabelsShortenedAndTurned) {
    UIDriver driver;
    auto info = atOneTwoFour();
    // Each label is a pair of text and position. The position may be a number or a numeric string,
    // and the entry that is no pair is skipped, which leaves two labels.
    info->setXAxisLabels({Value::array({"The first of the months", 1}), Value::array({"Later", "2.5"}), Value("junk")});
    auto chart = std::make_shared<LineChart>(info);
    showChart(driver, chart);
    const ChartXYAxis& x = chart->graph()->axisSet()->xAxis();
    ASSERT_EQ(x.axisLabels().size(), 2u);
    // The first 13 characters are kept, the trailing space among them, and two dots follow.
    EXPECT_EQ(x.axisLabels()[0].text(), "The first of ..");
    EXPECT_EQ(x.axisLabels()[1].tickLocation(), 2.5);
    EXPECT_EQ(x.axisLabels()[1].offset(), 1.0);
    EXPECT_NEAR(x.axisLabels()[1].rotation(), M_PI / 7, 1e-12);
    EXPECT_EQ(x.majorTickLocations(), (std::set<double>{1, 2.5}));
}

TEST(LineChart, WithoutValuesItDrawsAxesAndTitleAndIgnoresTouches) {
    UIDriver driver;
    auto chart = std::make_shared<LineChart>(describe("Empty", {}));
    showChart(driver, chart);
    ASSERT_TRUE(chart->graph());
    EXPECT_TRUE(chart->graph()->axisSet());
    // The marker plot exists even without values but has no records, so the drag and tap below
    // must not look up a nearest point.
    EXPECT_EQ(chart->touchPlot()->numberOfRecords(), 0u);
    driver.drag({300, 300}, {500, 300});
    driver.tapAt(400, 300);
    EXPECT_EQ(chart->touchIndex(), 0u);
    auto scatter = std::make_shared<SimpleScatterPlot>(describe("Empty", {}));
    showChart(driver, scatter);
    driver.tapAt(400, 300);
    EXPECT_FALSE(scatter->symbolTextAnnotation());
}

TEST(ScatterRangeShifts, KeepTheXRangeWithinMinusOneToFive) {
    SimpleScatterPlot chart(describe("T", {}));
    ChartXYPlotSpace space;
    struct Case {
        // Ranges are location and length, and the length is kept. {3, 6} would end at 9, so it
        // moves back to end at 5 and starts at -1; {-3, 2} starts too low and moves up to -1; {0,
        // 2} already fits.
        ChartPlotRange proposed, expected;
    } cases[] = {{{3, 6}, {-1, 6}}, {{-3, 2}, {-1, 2}}, {{0, 2}, {0, 2}}};
    for (const Case& c : cases)
        EXPECT_EQ(chart.plotSpaceWillChangePlotRangeTo(space, c.proposed, ChartCoordinate::X), c.expected)
            << c.proposed.location;
    // The limits hold for x alone: a y range far outside them comes back unchanged.
    EXPECT_EQ(chart.plotSpaceWillChangePlotRangeTo(space, {30, 9}, ChartCoordinate::Y), (ChartPlotRange{30, 9}));
}

TEST(SimpleScatterPlot, TappingAPointShowsItsLabelAboveItAndOneAtATime) {
    UIDriver driver;
    auto chart = std::make_shared<SimpleScatterPlot>(atOneTwoFour());
    auto screen = showChart(driver, chart);
    CGPoint tue = screenPoint(*chart, 2, 9);
    driver.tapAt(tue.x, tue.y);
    auto first = chart->symbolTextAnnotation();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->contentLayer()->text(), "(Tue,9%)");
    EXPECT_EQ(first->anchorPlotPoint(), (std::pair<double, double>{2, 9}));
    CGPoint shown = first->contentPosition();
    CGPoint point = chart->graph()->defaultPlotSpace()->viewPointForPlotPoint(2, 9);
    // View y grows downwards, so 20 less is 20 above the point.
    EXPECT_EQ(shown.y, point.y - 20);

    CGPoint thu = screenPoint(*chart, 4, 7);
    driver.tapAt(thu.x, thu.y);
    const auto& annotations = chart->graph()->plotAreaFrame().plotArea().annotations();
    // Still one annotation after the second tap: Tue's was removed when Thu's was added.
    ASSERT_EQ(annotations.size(), 1u);
    EXPECT_EQ(annotations[0]->contentLayer()->text(), "(Thu,7%)");

    // This reference keeps the graph alive through killGraph, so its annotations can still be read
    // afterwards.
    auto graph = chart->graph();
    chart->killGraph();
    EXPECT_FALSE(chart->symbolTextAnnotation());
    EXPECT_TRUE(graph->plotAreaFrame().plotArea().annotations().empty());
}
