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

// An axis title over its own tick labels is unreadable: labels that reach past the title
// offset push the title out beyond them; labels that do not leave it at the offset.
TEST(ChartXYAxis, TheTitleStandsBeyondTheTickLabels) {
    ChartXYPlotSpace space;
    const CGRect area = CGRectMake(100, 20, 300, 200);
    space.setPlotAreaBounds(area);
    space.setXRange({-0.5, 5});
    space.setYRange({0, 100});
    struct Case {
        const char* name;
        ChartCoordinate coordinate;
        const char* label;  // given labels at 0 to 4; none: automatic numbers
        double rotation;
        double titleOffset;
        bool pushed;
    } cases[] = {
        {"turned day names", ChartCoordinate::X, "Wednesday", M_PI / 7, 26, true},
        {"short day numbers", ChartCoordinate::X, "3", 0, 40, false},
        {"turned numbers", ChartCoordinate::Y, nullptr, 45.0, 20, true},
        {"numbers far inside the offset", ChartCoordinate::Y, nullptr, 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool isX = c.coordinate == ChartCoordinate::X;
        ChartXYAxis axis(c.coordinate);
        axis.setTitle(isX ? "Day" : "Load (%)");
        axis.setTitleOffset(c.titleOffset);
        if (c.label) {
            axis.setLabelingPolicy(ChartAxisLabelingPolicy::LocationsProvided);
            std::vector<ChartAxisLabel> labels;
            for (int i = 0; i < 5; ++i) {
                labels.emplace_back(c.label, ChartTextStyle{});
                labels.back().setTickLocation(i);
                labels.back().setRotation(c.rotation);
            }
            axis.setAxisLabels(labels);
        } else {
            axis.setLabelingPolicy(ChartAxisLabelingPolicy::Automatic);
            axis.setLabelRotation(c.rotation);
        }
        const auto labels = axis.tickLabelPlacements(space, area);
        ASSERT_GE(labels.size(), 5u);
        const auto title = axis.titlePlacement(space, area);
        ASSERT_TRUE(title);
        const CGRect titleFrame = title->frame();
        for (const auto& label : labels) EXPECT_FALSE(CGRectIntersectsRect(titleFrame, label.frame())) << label.layer->text();
        // The x axis crosses at y = 0 (the plot area's bottom), the y axis at x = 0.
        const double line = isX ? CGRectGetMaxY(area) : space.viewCoordinateForPlotValue(0, ChartCoordinate::X);
        const double distance = isX ? title->center.y - line : line - title->center.x;
        if (c.pushed) EXPECT_GT(distance, c.titleOffset);
        else EXPECT_DOUBLE_EQ(distance, c.titleOffset);
    }
}

namespace {

// Numbered tick labels over a plot area of the given length along the axis, as drawn.
std::vector<ChartXYAxis::PlacedText> numbersAlong(const ChartXYAxis& axis, const ChartPlotRange& range, double length) {
    ChartXYPlotSpace space;
    const bool isX = axis.coordinate() == ChartCoordinate::X;
    const CGRect area = isX ? CGRectMake(80, 20, length, 200) : CGRectMake(80, 20, 300, length);
    space.setPlotAreaBounds(area);
    space.setXRange(isX ? range : ChartPlotRange{0, 1});
    space.setYRange(isX ? ChartPlotRange{0, 1} : range);
    return axis.tickLabelPlacements(space, area);
}

}  // namespace

// The unit-test drill-down on a phone held sideways printed "35 40 45 50" into one another up
// its 170-point y axis: a short axis labels fewer ticks, at a wider round interval (or a whole
// multiple of a fixed one), so that no two labels meet, whichever way they are turned; an axis
// long enough keeps the interval it asked for.
TEST(ChartXYAxis, TickLabelsNeverMeetAndAShortAxisLabelsFewerTicks) {
    struct Case {
        const char* name;
        ChartCoordinate coordinate;
        ChartAxisLabelingPolicy policy;
        double interval;  // of a fixed policy
        double rotation;
        ChartPlotRange range;
        double shortLength, longLength;
    } cases[] = {
        {"drill-down's turned percentages", ChartCoordinate::Y, ChartAxisLabelingPolicy::Automatic, 0, M_PI / 2, {0, 50}, 170, 460},
        {"upright numbers", ChartCoordinate::Y, ChartAxisLabelingPolicy::Automatic, 0, 0, {0, 84}, 90, 400},
        {"wide numbers across", ChartCoordinate::X, ChartAxisLabelingPolicy::Automatic, 0, 0, {0, 900000}, 250, 700},
        {"fixed interval across", ChartCoordinate::X, ChartAxisLabelingPolicy::FixedInterval, 250, 0, {0, 3000}, 200, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartXYAxis axis(c.coordinate);
        axis.setLabelingPolicy(c.policy);
        axis.setMajorIntervalLength(c.interval);
        axis.setPreferredNumberOfMajorTicks(8);
        axis.setLabelFormatter(0);
        axis.setLabelRotation(c.rotation);
        axis.setLabelTextStyle(ChartTextStyle{"Helvetica", 14});
        const std::vector<double> asked = axis.ticksForRange(c.range).major;

        const auto onShort = numbersAlong(axis, c.range, c.shortLength);
        ASSERT_GE(onShort.size(), 2u);
        EXPECT_LT(onShort.size(), asked.size());
        for (std::size_t i = 0; i + 1 < onShort.size(); ++i)
            for (std::size_t j = i + 1; j < onShort.size(); ++j)
                // A space apart at least: 3 points between their boxes.
                EXPECT_FALSE(CGRectIntersectsRect(CGRectInset(onShort[i].frame(), -1.5, -1.5), CGRectInset(onShort[j].frame(), -1.5, -1.5)))
                    << onShort[i].layer->text() << " meets " << onShort[j].layer->text();
        // Fewer labels, still at round values: a fixed interval's multiples.
        if (c.policy == ChartAxisLabelingPolicy::FixedInterval) {
            for (const auto& label : onShort) EXPECT_EQ(std::fmod(std::stod(label.layer->text()), c.interval), 0) << label.layer->text();
        }

        std::vector<std::string> onLong, wanted;
        for (const auto& label : numbersAlong(axis, c.range, c.longLength)) onLong.push_back(label.layer->text());
        for (double v : asked) wanted.push_back(ChartXYAxis::formatNumber(v, 0));
        EXPECT_EQ(onLong, wanted);
    }
}
