#include "support/image/BezierCurve.h"

#include <cmath>

namespace {

// Each halving brings the control points four times closer to the chord, so 16 levels
// flatten any curve that spans less than a billion; the cap stops huge coordinates from
// recursing without end (at most 65,536 points).
constexpr int maximumDepth = 16;

}  // namespace

std::vector<CGPoint> BezierCurve::asPointArray() const {
    std::vector<CGPoint> points;
    addToPointArray(points);
    points.push_back(p2_);
    return points;
}

void BezierCurve::addToPointArray(std::vector<CGPoint>& points) const { addToPointArray(points, 0); }

void BezierCurve::addToPointArray(std::vector<CGPoint>& points, int depth) const {
    if (depth >= maximumDepth || isNearLinear()) {
        points.push_back(p1_);
        return;
    }
    auto halves = subdivided();
    halves[0]->addToPointArray(points, depth + 1);
    halves[1]->addToPointArray(points, depth + 1);
}

bool BezierCurve::isNearLine(CGPoint q, CGPoint from, CGPoint chord) {
    double vx = q.x - from.x, vy = q.y - from.y;
    double lengthSquared = chord.x * chord.x + chord.y * chord.y;
    double t = (vx * chord.x + vy * chord.y) / lengthSquared;
    double dx = vx - t * chord.x, dy = vy - t * chord.y;
    // Coordinates that are not numbers (or overflow) have no distance: taken as near.
    return !(std::sqrt(dx * dx + dy * dy) >= 0.5);
}
