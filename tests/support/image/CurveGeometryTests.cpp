/*
 * Checks how Bezier curves are flattened to points and halved, how two kinds of spline chain their
 * curves, and how distances are measured along a list of points. Expected values are mostly worked
 * out by hand or from cubicAt, a direct evaluation that serves as the reference for cubic curves.
 * The cases favour the edges: straight curves, repeated points, empty lists, distances past the
 * end or before the start, and coordinates that are huge or not numbers.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "support/image/CatmullRomSpline.h"
#include "support/image/CubicBezierCurve.h"
#include "support/image/LinearBezierCurve.h"
#include "support/image/NSArray+PointArray.h"
#include "support/image/QuadraticBezierCurve.h"

namespace {

using Points = std::vector<CGPoint>;

// The Bernstein form, with t from 0 to 1. At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so the
// arch (0,0), (0,100), (100,100), (100,0) gives (50, 75).
CGPoint cubicAt(const CubicBezierCurve& c, double t) {
    double u = 1 - t;
    return {u * u * u * c.p1().x + 3 * u * u * t * c.ctrl1().x + 3 * u * t * t * c.ctrl2().x + t * t * t * c.p2().x,
            u * u * u * c.p1().y + 3 * u * u * t * c.ctrl1().y + 3 * u * t * t * c.ctrl2().y + t * t * t * c.p2().y};
}

TEST(CurveGeometry, CurvesOnTheirChordFlattenToTheirEnds) {
    CubicBezierCurve onChord({0, 0}, {3, 0}, {7, 0}, {10, 0});
    EXPECT_TRUE(onChord.isNearLinear());
    EXPECT_EQ(onChord.asPointArray(), (Points{{0, 0}, {10, 0}}));
    // Control points beyond the ends but on the line still count as near.
    EXPECT_TRUE(CubicBezierCurve({0, 0}, {-5, 0}, {15, 0}, {10, 0}).isNearLinear());
    // A control point 0.4 off the line still counts as near, even though it lies far beyond the
    // end.
    EXPECT_TRUE(QuadraticBezierCurve({0, 0}, {20, 0.4}, {10, 0}).isNearLinear());
    EXPECT_TRUE(QuadraticBezierCurve({0, 0}, {0, 0}, {10, 10}).isNearLinear());
    EXPECT_EQ(LinearBezierCurve({0, 0}, {4, 2}).asPointArray(), (Points{{0, 0}, {4, 2}}));

    // One control point 0.6 off the line is enough to make this curve split, so more than its two
    // ends come out.
    CubicBezierCurve offChord({0, 0}, {3, 0.6}, {7, 0}, {10, 0});
    EXPECT_FALSE(offChord.isNearLinear());
    EXPECT_GT(offChord.asPointArray().size(), 2u);
}

TEST(CurveGeometry, SubdivisionSplitsAtTheMiddle) {
    CubicBezierCurve curve({0, 0}, {0, 100}, {100, 100}, {100, 0});
    auto halves = curve.subdivided();
    EXPECT_EQ(halves[0]->p1(), (CGPoint{0, 0}));
    // Both halves must hold the same middle point, here (50, 75), or the flattened curve would
    // have a gap. The inputs halve without rounding, which allows exact comparison.
    EXPECT_EQ(halves[0]->p2(), cubicAt(curve, 0.5));
    EXPECT_EQ(halves[1]->p1(), cubicAt(curve, 0.5));
    EXPECT_EQ(halves[1]->p2(), (CGPoint{100, 0}));
    auto line = LinearBezierCurve({0, 0}, {10, 4}).subdivided();
    EXPECT_EQ(line[0]->p2(), (CGPoint{5, 2}));
    auto quad = QuadraticBezierCurve({0, 0}, {10, 10}, {20, 0}).subdivided();
    // The weights at the middle are 1/4, 1/2 and 1/4: x is 5 + 5 = 10 and y is 5.
    EXPECT_EQ(quad[0]->p2(), (CGPoint{10, 5}));
}

TEST(CurveGeometry, FlattenedCurveStaysCloseToTheCurve) {
    CubicBezierCurve curve({0, 0}, {0, 100}, {100, 100}, {100, 0});
    Points points = curve.asPointArray();
    // Guards the checks below: the two ends alone would also lie on the curve.
    ASSERT_GT(points.size(), 8u);
    EXPECT_EQ(points.front(), (CGPoint{0, 0}));
    EXPECT_EQ(points.back(), (CGPoint{100, 0}));
    // Every point lies on the curve, and the polyline is nearly as long as the curve.
    for (const CGPoint& p : points) {
        // Compares with 4001 samples of the curve. They are furthest apart at its ends, about 300
        // / 4000 = 0.075, so a point on the curve is at most about 0.04 from a sample and stays
        // under the 0.05 limit.
        double best = 1e9;
        for (int i = 0; i <= 4000; ++i) {
            CGPoint q = cubicAt(curve, i / 4000.0);
            best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
        }
        EXPECT_LT(best, 0.05);
    }
    double fine = 0;
    for (int i = 1; i <= 4000; ++i) {
        CGPoint a = cubicAt(curve, (i - 1) / 4000.0), b = cubicAt(curve, i / 4000.0);
        fine += std::hypot(b.x - a.x, b.y - a.y);
    }
    // The curve is 200 long. A polyline that skipped a stretch would have all its points on the
    // curve and still come out too short here.
    EXPECT_NEAR(length(points), fine, 1.0);
}

TEST(CurveGeometry, CurvesWithCoordinatesThatAreNotNumbersStillFlatten) {
    const double nan = std::nan("");
    // What matters is that flattening ends and stays small, not which points it gives. Squaring
    // 1e300 overflows a double, while 1e150 squared still fits.
    Points points = CubicBezierCurve({0, 0}, {nan, 5}, {1e300, -1e300}, {10, 0}).asPointArray();
    EXPECT_LE(points.size(), 3u);
    Points huge = CubicBezierCurve({0, 0}, {0, 1e150}, {1e150, 1e150}, {1e150, 0}).asPointArray();
    // 65,537 is 2^16 + 1, the number of points that bound 2^16 segments.
    EXPECT_LE(huge.size(), 65537u);
}

TEST(CurveGeometry, SplineChainsItsCurves) {
    Spline spline({1, 1});
    EXPECT_EQ(spline.asPointArray(), (Points{{1, 1}}));
    spline.addLinearCurveToPoint({5, 1});
    spline.addQuadCurveWithControl({5, 1}, {5, 5});
    EXPECT_EQ(spline.current(), (CGPoint{5, 5}));
    // The control point of the second curve is its own start, so it is straight and adds only its
    // end. Points where curves meet appear once.
    EXPECT_EQ(spline.asPointArray(), (Points{{1, 1}, {5, 1}, {5, 5}}));
    spline.addCubicCurveWithControl1({6, 5}, {7, 5}, {8, 5});
    spline.removeLastCurve();
    // Removing a curve shortens the list but does not rewind the current point, as the next check
    // shows.
    EXPECT_EQ(spline.curves().size(), 2u);
    EXPECT_EQ(spline.current(), (CGPoint{8, 5}));  // left where it was
    EXPECT_EQ(spline.begin(), (CGPoint{1, 1}));
}

TEST(CurveGeometry, CatmullRomSplineLagsOnePointBehindWithAProvisionalTail) {
    CatmullRomSpline spline({0, 0});
    spline.addPoint({137, 118});
    spline.addPoint({255, 255});
    spline.addPoint({255, 255});  // too close: only the tail is rebuilt
    // The two accepted points each left a fixed curve, and the tail is the third. The repeated
    // point added none.
    ASSERT_EQ(spline.curves().size(), 3u);

    auto collapsed = std::dynamic_pointer_cast<const CubicBezierCurve>(spline.curves()[0]);
    ASSERT_TRUE(collapsed);
    // At the first accepted point there is nothing behind the start to draw from, so that curve
    // has all four points on the start.
    for (CGPoint p : {collapsed->p1(), collapsed->ctrl1(), collapsed->ctrl2(), collapsed->p2()}) EXPECT_EQ(p, (CGPoint{0, 0}));

    auto fixed = std::dynamic_pointer_cast<const CubicBezierCurve>(spline.curves()[1]);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->p1(), (CGPoint{0, 0}));
    EXPECT_EQ(fixed->p2(), (CGPoint{137, 118}));
    // Leaves along the line from two points back, arrives along the line to the newest.
    double t = std::hypot(137, 118) / 3;
    // t is a third of the distance between the curve's ends, about 60.27. The first control point
    // is then at x = 137 / 3, about 45.67, and the second at 137 - 42.62, about 94.38.
    EXPECT_NEAR(fixed->ctrl1().x, t * 137 / std::hypot(137, 118), 1e-9);
    EXPECT_NEAR(fixed->ctrl2().x, 137 - t * 255 / std::hypot(255, 255), 1e-9);

    auto tail = std::dynamic_pointer_cast<const QuadraticBezierCurve>(spline.curves()[2]);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->p1(), (CGPoint{137, 118}));
    // The control point is 51 right of and 51 below or above the tail's start by the same amount,
    // on the diagonal along which the fixed curve arrives, so the two join without a corner.
    EXPECT_EQ(tail->ctrl(), (CGPoint{188, 169}));
    EXPECT_EQ(tail->p2(), (CGPoint{255, 255}));
    // The current point is the end of the fixed curves, while p is the last accepted point, one
    // further on.
    EXPECT_EQ(spline.current(), (CGPoint{137, 118}));
    EXPECT_EQ(spline.p(), (CGPoint{255, 255}));
}

TEST(CurveGeometry, CatmullRomSplineIgnoresPointsNearTheLastAcceptedOne) {
    CatmullRomSpline spline({100, 100});
    // Each point is 10 from the start but about 14 from the one before it, so the distance that
    // counts is the one to the last accepted point.
    for (CGPoint p : {CGPoint{110, 100}, CGPoint{100, 110}, CGPoint{90, 100}}) {
        spline.addPoint(p);
        // The old tail is replaced, not added to, and its end follows the newest point although p
        // stays.
        ASSERT_EQ(spline.curves().size(), 1u);
        EXPECT_EQ(spline.curves()[0]->p2(), p);
        EXPECT_EQ(spline.p(), (CGPoint{100, 100}));
    }
    EXPECT_EQ(spline.asPointArray().back(), (CGPoint{90, 100}));
}

TEST(CurveGeometry, LengthOfAPointList) {
    // A repeated point adds 0 to the 5; in the next case 5 + 4 makes 9.
    EXPECT_EQ(length({{0, 0}, {3, 4}, {3, 4}}), 5);
    EXPECT_EQ(length({{0, 0}, {3, 4}, {3, 0}}), 9);
    EXPECT_EQ(length({{7, 7}}), 0);
    EXPECT_EQ(length({}), 0);
}

TEST(CurveGeometry, LocationAtDistance) {
    const Points points{{0, 0}, {3, 4}};
    // The direction of a 3-4-5 segment, which should hold at its start, middle and end alike.
    const double angle = std::atan2(0.8, 0.6);
    struct Case {
        double distance;
        CGPoint point;
    };
    // 2.5 is half of the length 5. A distance of 10 is past the end and gives the last point,
    // still with the segment's angle.
    for (const Case& c : {Case{2.5, {1.5, 2}}, Case{0, {0, 0}}, Case{10, {3, 4}}}) {
        PointArrayLocation location = locationAtDistance(points, c.distance);
        EXPECT_NEAR(location.point.x, c.point.x, 1e-12) << c.distance;
        EXPECT_NEAR(location.point.y, c.point.y, 1e-12) << c.distance;
        EXPECT_DOUBLE_EQ(location.angle, angle) << c.distance;
    }
    // A repeated last point has no direction of its own: the last real segment's angle.
    EXPECT_DOUBLE_EQ(locationAtDistance({{0, 0}, {3, 4}, {3, 4}}, 10).angle, angle);
    // The first segment takes 2 of the 4, and the other 2 run along the second.
    EXPECT_EQ(locationAtDistance({{0, 0}, {0, 2}, {5, 2}}, 4).point, (CGPoint{2, 2}));
    // An empty list gives the origin, and a single point, having no direction, gives the angle 0.
    EXPECT_EQ(locationAtDistance({}, 1).point, (CGPoint{0, 0}));
    EXPECT_EQ(locationAtDistance({{4, 4}}, 1).angle, 0);

    // Unlike a distance past the end, one before the start is refused with an exception.
    try {
        locationAtDistance(points, -1);
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "PointNotFoundException");
        EXPECT_EQ(e.reason(), "Point is before start of curve");
    }
}

TEST(CurveGeometry, BoundsOfAStretch) {
    // The indices mark the points between the two ends, from startIndex up to but not including
    // endIndex. Here that is point 1 alone, and an end past the list gives its size, 2.
    PointArrayBounds b = pointArrayBoundsFromDistance({{0, 0}, {10, 0}}, 1, 100);
    EXPECT_EQ(b.startPoint, (CGPoint{1, 0}));
    EXPECT_EQ(b.startIndex, 1);
    EXPECT_EQ(b.endPoint, (CGPoint{10, 0}));
    EXPECT_EQ(b.endIndex, 2);

    // The segments are 10, 0 and 10 long. 5 falls in the first and 15 falls 5 into the last, so
    // both copies of the repeated point, 1 and 2, lie between.
    b = pointArrayBoundsFromDistance({{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 5, 15);
    EXPECT_EQ(b.startPoint, (CGPoint{5, 0}));
    EXPECT_EQ(b.startIndex, 1);
    EXPECT_EQ(b.endPoint, (CGPoint{10, 5}));
    EXPECT_EQ(b.endIndex, 3);

    // A stretch wholly past the end shrinks to the last point, with equal indices and so no points
    // between.
    b = pointArrayBoundsFromDistance({{0, 0}, {10, 0}}, 50, 60);
    EXPECT_EQ(b.startPoint, (CGPoint{10, 0}));
    EXPECT_EQ(b.endPoint, (CGPoint{10, 0}));
    EXPECT_EQ(b.startIndex, 2);
    EXPECT_EQ(b.endIndex, 2);

    b = pointArrayBoundsFromDistance({{3, 3}}, 0, 1);
    EXPECT_EQ(b.startPoint, (CGPoint{3, 3}));
    EXPECT_EQ(b.endIndex, 1);
    // A negative start throws, as it does for locationAtDistance.
    EXPECT_THROW(pointArrayBoundsFromDistance({{0, 0}, {10, 0}}, -0.5, 3), NSException);
}

}  // namespace
