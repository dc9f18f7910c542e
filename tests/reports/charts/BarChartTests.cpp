/*
 * Checks two bar charts, first the static functions that turn values into an axis range, then
 * charts shown on a simulated device. The range tests are tables of values with expected results,
 * covering empty, equal, zero and negative input. The chart tests show a chart through the driver
 * before looking at its graph, and select bars by a tap or by calling the plot callback directly.
 */
#include <gtest/gtest.h>

#include "platform/chart/ChartBarPlot.h"
#include "reports/charts/BarChart.h"
#include "reports/charts/ColoredBarChart.h"
#include "tests/reports/charts/ChartFixtures.h"

namespace {

// The tolerance lets the tables write thirds with two decimals, such as 3.33 for 10/3.
void expectRange(const ChartPlotRange& range, double location, double length, const std::string& what) {
    EXPECT_NEAR(range.location, location, 0.005) << what;
    EXPECT_NEAR(range.length, length, 0.005) << what;
}

// Names are numbered from v0, because the size is read before the point is added. The label drops
// any fraction, so 10 gives "10".
std::vector<Point> points(const std::vector<double>& values) {
    std::vector<Point> list;
    for (double v : values) list.push_back({"v" + std::to_string(list.size()), v, std::to_string(int(v))});
    return list;
}

}  // namespace

// Below 80 the length is the largest value plus 5, so 79 gives 84; from 80 on it is the value
// itself. The largest is never taken as less than 0, which is why negative values and an empty
// list both give 5.
TEST(ColoredBarRange, RunsFromZeroToTheLargestValuePlusFiveBelowEighty) {
    struct Case {
        std::vector<double> values;
        double length;
    } cases[] = {
        {{12, 79}, 84}, {{80, 3}, 80}, {{}, 5}, {{-4, -1}, 5}, {{0}, 5}, {{79.9}, 84.9}, {{150}, 150},
    };
    for (const Case& c : cases) {
        ChartPlotRange range = ColoredBarChart::yRangeForValues(c.values);
        EXPECT_EQ(range.location, 0);
        EXPECT_NEAR(range.length, c.length, 1e-4) << c.length;
    }
    // Labels round to the nearest whole number: 12.4 reads 12 and 12.6 reads 13.
    EXPECT_EQ(ColoredBarChart::labelText("Alpha", 12.4), "Alpha (12)");
    EXPECT_EQ(ColoredBarChart::labelText("Alpha", 12.6), "Alpha (13)");
}

TEST(ColoredBarChart, DrawsItsBarsOverTheirRangeWithFreshColoursEachTime) {
    UIDriver driver;
    auto info = describe("Passed", {{"Alpha", 12.4}, {"Beta", 79}});
    info->setYtitle("%");
    auto chart = std::make_shared<ColoredBarChart>(info);
    showChart(driver, chart);
    auto graph = chart->graph();
    auto bars = std::dynamic_pointer_cast<ChartBarPlot>(graph->plotWithIdentifier("Bar Plot 1"));
    ASSERT_TRUE(bars);
    // From 0 to at least 79 + 5: further where the label over the tallest bar needs the room.
    EXPECT_EQ(graph->defaultPlotSpace()->yRange().location, 0);
    EXPECT_GE(graph->defaultPlotSpace()->yRange().length, 84);
    // The bars' enclosing range (-0.375 to 1.375) widened by 5 percent about its middle.
    expectRange(graph->defaultPlotSpace()->xRange(), 0.5 - 0.91875, 1.8375, "x");
    EXPECT_EQ(graph->axisSet()->yAxis().title(), "%");
    EXPECT_EQ(chart->dataLabelForPlot(*bars, 0)->text(), "Alpha (12)");
    // Asks twice for the same bar's fill: the two differ because a new colour is made on each
    // call.
    EXPECT_NE(chart->barFillForBarPlot(*bars, 0), chart->barFillForBarPlot(*bars, 0));
    driver.snap("chart-colored-bar-ipad.png");
}

// For 10, 20, 30 the margin is 20 / 3 = 6.67, so the range runs from 3.33 to 36.67, and the margin
// doubles as the tick interval. For 0 and 30 the margin is 15, but the start is held at 0, leaving
// 0 to 45. A lone 40 gets 5 percent on top, 42.
TEST(BarChartRange, LeavesAMarginOfSpanOverCountAroundTheValues) {
    struct Case {
        std::vector<double> values;
        double location, length;
        std::optional<double> interval;
    } cases[] = {
        {{10, 20, 30}, 3.33, 33.33, 20.0 / 3},
        {{1, 2, 3}, 0.33, 3.33, 2.0 / 3},
        {{0, 30}, 0, 45, 15},
        {{40}, 0, 42, 40},
        // Equal values: the one-value rule, not a range of no length.
        {{7, 7, 7}, 0, 7.35, std::nullopt},
        // Nothing to show: 0 to 1.
        {{0}, 0, 1, std::nullopt},
        {{0, 0}, 0, 1, std::nullopt},
        {{}, 0, 1, std::nullopt},
        // Below 0: the range hangs down and keeps a positive length.
        {{-10}, -10.5, 10.5, std::nullopt},
        {{-30, -10}, -40, 40, 10},
    };
    for (const Case& c : cases) {
        std::string what = ::testing::PrintToString(c.values);
        ChartPlotRange range = BarChart::yRangeForValues(c.values);
        expectRange(range, c.location, c.length, what);
        auto interval = BarChart::majorIntervalForValues(c.values);
        EXPECT_EQ(interval.has_value(), c.interval.has_value()) << what;
        // Presence was compared just above; the values are compared only where both exist, so a
        // mismatch is reported without reading an empty optional.
        if (interval && c.interval) {
            EXPECT_NEAR(*interval, *c.interval, 1e-5) << what;
        }
    }
}

TEST(BarChart, EqualOrNoValuesStillDrawAFrameAndTitle) {
    UIDriver driver;
    for (const auto& values : std::vector<std::vector<double>>{{}, {5, 5}, {0}}) {
        auto chart = std::make_shared<BarChart>(describe("Flat", points(values)));
        showChart(driver, chart);
        ASSERT_TRUE(chart->graph());
        EXPECT_EQ(chart->graph()->title(), "Flat");
        // With no values there is a graph but no bar plot, so code using barPlot() has to allow
        // for null. Equal values and a lone zero do get one.
        EXPECT_EQ(chart->barPlot() != nullptr, !values.empty());
        EXPECT_GT(chart->graph()->defaultPlotSpace()->yRange().length, 0);
        EXPECT_FALSE(chart->graph()->titleFrame().size.width == 0);
    }
}

TEST(BarChart, OnATabletSelectingABarTurnsItsLabelUprightAndHidesTheOthers) {
    UIDriver driver;
    auto chart = std::make_shared<BarChart>(
        describe("Sizes", {{"A table with a very long name", 10, "10 MB"}, {"B", 20, "20 MB"}, {"C", 30, "30 MB"}}));
    showChart(driver, chart);
    auto bars = chart->barPlot();
    ASSERT_TRUE(bars);
    EXPECT_NEAR(bars->labelRotation(), M_PI / 2, 1e-12);
    EXPECT_EQ(bars->labelOffset(), 0);
    // The name is cut to its first 16 characters, followed by two dots.
    EXPECT_EQ(chart->dataLabelForPlot(*bars, 0)->text(), "(A table with a v.., 10 MB)");
    EXPECT_EQ(chart->dataLabelForPlot(*bars, 0)->fill(), BaseChart::plainWhiteThemFill());

    CGRect bar = *bars->barRect(2, *chart->graph()->defaultPlotSpace());
    // Aims at the middle of the bar's width, 20 points in from its edge, then converts to window
    // coordinates for the driver.
    CGPoint tip = chart->defaultLayerHostingView()->convertPointToView({CGRectGetMidX(bar), CGRectGetMinY(bar) + 20}, nullptr);
    driver.tapAt(tip.x, tip.y);
    EXPECT_EQ(chart->selectedIndex(), 2);
    EXPECT_EQ(bars->labelRotation(), 0);
    EXPECT_EQ(bars->labelOffset(), -5);
    // A hidden label is a null one, so it has to be tested before its text is read.
    EXPECT_FALSE(chart->dataLabelForPlot(*bars, 0));
    EXPECT_EQ(chart->dataLabelForPlot(*bars, 2)->text(), "(C, 30 MB)");
    EXPECT_EQ(chart->barFillForBarPlot(*bars, 2), ChartFill::fillWithColor(chart->imageColor()));
    EXPECT_EQ(chart->barFillForBarPlot(*bars, 0), chart->prerandomFills()[0]);

    // The same tap again clears the selection: the index returns to -1, meaning no bar, and the
    // turned labels come back.
    driver.tapAt(tip.x, tip.y);
    EXPECT_EQ(chart->selectedIndex(), -1);
    EXPECT_NEAR(bars->labelRotation(), M_PI / 2, 1e-12);
    EXPECT_TRUE(chart->dataLabelForPlot(*bars, 0));
}

TEST(BarChart, OnAPhoneOnlyTheSelectedBarIsLabelled) {
    UIDriver driver("iphone");
    auto chart = std::make_shared<BarChart>(describe("Sizes", points({10, 20})));
    showChart(driver, chart);
    auto bars = chart->barPlot();
    EXPECT_EQ(bars->labelRotation(), 0);
    EXPECT_FALSE(chart->dataLabelForPlot(*bars, 0));
    // Calls the selection callback directly, without a tap, so the test does not depend on where
    // the bar lies on the phone's screen.
    chart->barPlotBarWasSelectedAtRecordIndex(*bars, 1);
    EXPECT_FALSE(chart->dataLabelForPlot(*bars, 0));
    EXPECT_EQ(chart->dataLabelForPlot(*bars, 1)->text(), "(v1, 20)");
}
