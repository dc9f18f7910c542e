/*
 * Walks a list of points segment by segment, taking each segment's length off the wanted distance
 * until the rest falls inside one. The point is then interpolated on that segment, and past the
 * end the last point stands in.
 */
#include "support/image/NSArray+PointArray.h"

#include <cmath>

#include "platform/foundation/NSException.h"

double distanceBetween(CGPoint a, CGPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

namespace {

CGPoint along(CGPoint a, CGPoint b, double d, double s) {
    return {a.x + d * (b.x - a.x) / s, a.y + d * (b.y - a.y) / s};
}

double angleOf(CGPoint a, CGPoint b, double s) { return std::atan2((b.y - a.y) / s, (b.x - a.x) / s); }

CGPoint lastPoint(const std::vector<CGPoint>& points) { return points.empty() ? CGPoint{} : points.back(); }

void raiseBeforeStart() { NSException::raise(PointNotFoundException, "Point is before start of curve"); }

}  // namespace

double length(const std::vector<CGPoint>& points) {
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += distanceBetween(points[i - 1], points[i]);
    return total;
}

PointArrayLocation locationAtDistance(const std::vector<CGPoint>& points, double d) {
    // Checked before the walk, since a negative rest would be smaller than the first length and
    // give a point before the start.
    if (d < 0) raiseBeforeStart();
    double lastAngle = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        CGPoint a = points[i - 1], b = points[i];
        double s = distanceBetween(a, b);
        // A segment of no length has no direction: passed over, also for the final angle.
        if (s == 0) continue;
        lastAngle = angleOf(a, b, s);
        // For (0,0), (3,0), (3,4) and distance 5, the first segment leaves 2, which gives (3,2). A
        // distance that ends exactly on a corner goes to the next segment and takes its angle.
        if (d < s) return {along(a, b, d, s), lastAngle};
        d -= s;
    }
    return {lastPoint(points), lastAngle};
}

PointArrayBounds pointArrayBoundsFromDistance(const std::vector<CGPoint>& points, double from, double to) {
    if (from < 0) raiseBeforeStart();
    const auto count = std::int64_t(points.size());
    // Preset to the past-the-end answer, so a bound that is never reached keeps the last point and
    // the count.
    PointArrayBounds bounds{lastPoint(points), lastPoint(points), count, count};
    bool startFound = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        CGPoint a = points[i - 1], b = points[i];
        double s = distanceBetween(a, b);
        if (s == 0) continue;
        if (!startFound) {
            if (from < s) {
                startFound = true;
                bounds.startPoint = along(a, b, from, s);
                bounds.startIndex = std::int64_t(i);
            } else {
                from -= s;
                // Both distances stay measured from the start of the same segment.
                to -= s;
                continue;
            }
        }
        if (to < s) {
            bounds.endPoint = along(a, b, to, s);
            bounds.endIndex = std::int64_t(i);
            return bounds;
        }
        to -= s;
    }
    return bounds;
}
