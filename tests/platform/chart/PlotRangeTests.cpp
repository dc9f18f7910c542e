/*
 * Checks the arithmetic of plot ranges and the plot space that uses them to map data to view
 * points and back. A range is a location and a signed length. The plot space asks its delegate
 * before it takes a new range, and a drag shifts both ranges once user interaction is allowed.
 */
#include <gtest/gtest.h>

#include "platform/chart/ChartPlotRange.h"
#include "platform/chart/ChartXYPlotSpace.h"

TEST(ChartPlotRange, ExpandKeepsTheMidpoint) {
    ChartPlotRange r{2, 4};
    // The range 2 to 6 has its middle at 4; a length of 4 * 1.5 = 6 around it starts at 4 - 3 = 1.
    r.expandRangeByFactor(1.5);
    EXPECT_DOUBLE_EQ(r.location, 1);
    EXPECT_DOUBLE_EQ(r.length, 6);
    EXPECT_DOUBLE_EQ(r.midPoint(), 4);
}

TEST(ChartPlotRange, ShiftsMoveTheRangeIntoAnotherKeepingItsLength) {
    const ChartPlotRange allowed{-1, 6};
    struct Case {
        ChartPlotRange proposed, expected;
    } cases[] = {
        {{3, 6}, {-1, 6}},    // end first, then the location is inside already
        {{-3, 2}, {-1, 2}},   // end inside, location pulled up
        {{0, 2}, {0, 2}},     // inside: unchanged
        {{-10, 30}, {-1, 30}},  // longer than the allowed range: starts at its start
    };
    for (const Case& c : cases) {
        ChartPlotRange r = c.proposed;
        // The order decides what happens to a range that is too long: {-10, 30} is first moved to
        // end at 5, starting at -25, then moved to start at -1. The other way round it would
        // finish at -25.
        r.shiftEndToFitInRange(allowed);
        r.shiftLocationToFitInRange(allowed);
        EXPECT_EQ(r, c.expected) << c.proposed.location << " + " << c.proposed.length;
    }
}

TEST(ChartPlotRange, NegativeLengthsRunDownFromTheLocation) {
    ChartPlotRange r{5, -3};
    EXPECT_DOUBLE_EQ(r.minLimit(), 2);
    EXPECT_DOUBLE_EQ(r.maxLimit(), 5);
    EXPECT_TRUE(r.contains(3));
    // The union of 2 to 5 with the point 7 is 2 to 7, written with a positive length.
    r.unionPlotRange({7, 0});
    EXPECT_EQ(r, (ChartPlotRange{2, 5}));
}

namespace {
struct Veto : ChartPlotSpaceDelegate {
    ChartPlotRange plotSpaceWillChangePlotRangeTo(ChartXYPlotSpace& space, ChartPlotRange proposed,
                                                  ChartCoordinate coordinate) override {
        // Handing back the current range refuses the change; handing back the proposal accepts it.
        return coordinate == ChartCoordinate::X ? space.xRange() : proposed;
    }
};
}  // namespace

TEST(ChartXYPlotSpace, MapsDataToThePlotAreaWithYUpAndBack) {
    ChartXYPlotSpace space;
    space.setPlotAreaBounds(CGRectMake(10, 20, 200, 100));
    space.setXRange({0, 10});
    // The range runs from -5 to 5, so y 0 falls halfway down the 100 points, at 20 + 50 = 70, and
    // y 5 at the top edge, 20.
    space.setYRange({-5, 10});
    CGPoint p = space.viewPointForPlotPoint(5, 0);
    EXPECT_DOUBLE_EQ(p.x, 110);
    EXPECT_DOUBLE_EQ(p.y, 70);
    EXPECT_DOUBLE_EQ(space.viewPointForPlotPoint(0, 5).y, 20);
    // The way back takes a point relative to the plot area's own corner, hence the subtracted 10
    // and 20.
    auto [x, y] = space.plotPointForPlotAreaViewPoint({p.x - 10, p.y - 20});
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0);
}

TEST(ChartXYPlotSpace, RangeChangesPassThroughTheDelegate) {
    auto veto = std::make_shared<Veto>();
    ChartXYPlotSpace space;
    space.setXRange({0, 10});
    space.setDelegate(veto);
    space.setXRange({3, 1});
    space.setYRange({3, 1});
    EXPECT_EQ(space.xRange(), (ChartPlotRange{0, 10}));
    EXPECT_EQ(space.yRange(), (ChartPlotRange{3, 1}));
}

TEST(ChartXYPlotSpace, DraggingMovesTheRangesOnlyWithUserInteraction) {
    ChartXYPlotSpace space;
    space.setPlotAreaBounds(CGRectMake(0, 0, 100, 100));
    space.setXRange({0, 10});
    space.setYRange({0, 10});
    EXPECT_FALSE(space.pointingDeviceDownEvent({50, 50}));
    space.setAllowsUserInteraction(true);
    EXPECT_TRUE(space.pointingDeviceDownEvent({50, 50}));
    // Ten points of 100 are one unit of ten. The finger moves right and up, so both ranges start
    // one unit lower.
    space.pointingDeviceDraggedEvent({60, 40});
    space.pointingDeviceUpEvent({60, 40});
    // The data under the finger followed it: 1 unit left, 1 unit down.
    EXPECT_DOUBLE_EQ(space.xRange().location, -1);
    EXPECT_DOUBLE_EQ(space.yRange().location, -1);
}
