#include <gtest/gtest.h>

#include "platform/chart/ChartXYAxis.h"
#include "platform/chart/ChartXYPlotSpace.h"
#include "platform/graphics/Bitmap.h"

TEST(ChartXYAxis, FixedIntervalTicksAreMultiplesWithMinorTicksBetween) {
    ChartXYAxis axis(ChartCoordinate::Y);
    axis.setMajorIntervalLength(10);
    axis.setMinorTicksPerInterval(1);
    auto ticks = axis.ticksForRange({-5, 30});
    EXPECT_EQ(ticks.major, (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(ticks.minor, (std::vector<double>{-5, 5, 15, 25}));
}

TEST(ChartXYAxis, AutomaticTicksAreRoundNearThePreferredCount) {
    ChartXYAxis axis(ChartCoordinate::Y);
    axis.setLabelingPolicy(ChartAxisLabelingPolicy::Automatic);
    axis.setMinorTicksPerInterval(0);
    struct Case {
        ChartPlotRange range;
        int preferred;
        std::vector<double> major;
    } cases[] = {
        {{0, 84}, 8, {0, 10, 20, 30, 40, 50, 60, 70, 80}},
        {{3.33, 33.33}, 5, {5, 10, 15, 20, 25, 30, 35}},
        {{0, 0.9}, 0, {0, 0.2, 0.4, 0.6, 0.8}},
        {{10, -10}, 5, {0, 2, 4, 6, 8, 10}},
    };
    for (const Case& c : cases) {
        axis.setPreferredNumberOfMajorTicks(c.preferred);
        auto ticks = axis.ticksForRange(c.range);
        ASSERT_EQ(ticks.major.size(), c.major.size()) << c.range.location << " + " << c.range.length;
        for (std::size_t i = 0; i < c.major.size(); ++i) EXPECT_NEAR(ticks.major[i], c.major[i], 1e-9);
    }
}

TEST(ChartXYAxis, NoIntervalOrNoLengthNeverMeansEndlessTicks) {
    ChartXYAxis axis(ChartCoordinate::Y);
    // An interval of 0 or one far too fine for the range: automatic ticks instead.
    for (double interval : {0.0, -1.0, 1e-12}) {
        axis.setMajorIntervalLength(interval);
        auto ticks = axis.ticksForRange({0, 100});
        EXPECT_GE(ticks.major.size(), 2u) << interval;
        EXPECT_LE(ticks.major.size(), 20u) << interval;
    }
    axis.setMajorIntervalLength(1);
    EXPECT_TRUE(axis.ticksForRange({5, 0}).major.empty());
    EXPECT_TRUE(axis.ticksForRange({std::nan(""), 1}).major.empty());
    EXPECT_TRUE(axis.ticksForRange({0, INFINITY}).major.empty());
}

TEST(ChartXYAxis, GivenLocationsAreTheTicksInsideTheRange) {
    ChartXYAxis axis(ChartCoordinate::X);
    axis.setLabelingPolicy(ChartAxisLabelingPolicy::LocationsProvided);
    axis.setMajorTickLocations({1, 2, 4, 9});
    axis.setMinorTickLocations({1.5});
    auto ticks = axis.ticksForRange({0, 5});
    EXPECT_EQ(ticks.major, (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(ticks.minor, (std::vector<double>{1.5}));
}

TEST(ChartXYAxis, TickLabelsHaveAtMostTheFormattersFractionDigits) {
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {{3.14159, 2, "3.14"}, {2.5, 0, "2"}, {40, 3, "40"}, {0.1 + 0.2, 2, "0.3"}, {-0.0001, 2, "0"}, {-1.25, 1, "-1.2"}};
    for (const Case& c : cases) EXPECT_EQ(ChartXYAxis::formatNumber(c.value, c.digits), c.text) << c.value;
    EXPECT_EQ(ChartXYAxis::formatNumber(NAN, 2), "");
}

TEST(ChartXYAxis, AHeldAxisStaysAtThePlotAreaEdgeWhereverItWouldCross) {
    ChartXYPlotSpace space;
    CGRect area = CGRectMake(20, 10, 60, 40);
    space.setPlotAreaBounds(area);
    space.setXRange({0, 10});
    space.setYRange({0, 10});
    ChartXYAxis axis(ChartCoordinate::Y);
    axis.setOrthogonalPosition(5);  // would cross the x axis at x = 5: pixel 50
    axis.setAxisConstraints(ChartConstraints::constraintWithLowerOffset(0));
    axis.setMajorTickLineStyle(std::nullopt);
    axis.setMinorTickLineStyle(std::nullopt);
    axis.setLabelFormatter(std::nullopt);
    axis.setAxisLineStyle(ChartLineStyle{2, ChartColor::blackColor()});
    Bitmap bitmap(100, 60);
    CGContext context(bitmap);
    axis.drawInContext(context, space, area);
    EXPECT_GT(bitmap.pixel(20, 30).a, 200);
    EXPECT_EQ(bitmap.pixel(50, 30).a, 0);
}
