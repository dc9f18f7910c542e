/*
 * Splits a one-control-point curve into two of the same kind and tells when it is flat enough to
 * count as a line.
 */
#include "support/image/QuadraticBezierCurve.h"

std::shared_ptr<QuadraticBezierCurve> QuadraticBezierCurve::quadraticCurveWithStartPoint(CGPoint startPoint,
                                                                                         CGPoint controlPoint,
                                                                                         CGPoint endPoint) {
    return std::make_shared<QuadraticBezierCurve>(startPoint, controlPoint, endPoint);
}

std::array<BezierCurvePtr, 2> QuadraticBezierCurve::subdivided() const {
    // Repeated midpoints give the halves: (0,0), (2,4), (4,0) yield a (1,2), b (3,2) and the
    // shared point m (2,2).
    CGPoint a = midpoint(p1(), ctrl_), b = midpoint(ctrl_, p2()), m = midpoint(a, b);
    return {std::make_shared<QuadraticBezierCurve>(p1(), a, m), std::make_shared<QuadraticBezierCurve>(m, b, p2())};
}

bool QuadraticBezierCurve::isNearLinear() const {
    // Equal ends leave a chord without direction, so they are settled before isNearLine is given
    // one.
    if (p1() == p2() || ctrl_ == p1() || ctrl_ == p2()) return true;
    return isNearLine(ctrl_, p1(), {p2().x - p1().x, p2().y - p1().y});
}
