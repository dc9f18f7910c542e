/*
 * Splits a two-control-point curve and judges its straightness, the two steps the base class's
 * recursive flattening needs.
 */
#include "support/image/CubicBezierCurve.h"

std::shared_ptr<CubicBezierCurve> CubicBezierCurve::cubicCurveWithStart(CGPoint start, CGPoint controlPoint1,
                                                                        CGPoint controlPoint2, CGPoint end) {
    return std::make_shared<CubicBezierCurve>(start, controlPoint1, controlPoint2, end);
}

std::array<BezierCurvePtr, 2> CubicBezierCurve::subdivided() const {
    // Repeated midpoints: middle ends one half and starts the other, so the halves meet exactly.
    CGPoint a = midpoint(p1(), ctrl1_), m = midpoint(ctrl1_, ctrl2_), b = midpoint(ctrl2_, p2());
    CGPoint l = midpoint(a, m), r = midpoint(m, b), middle = midpoint(l, r);
    return {std::make_shared<CubicBezierCurve>(p1(), a, l, middle), std::make_shared<CubicBezierCurve>(middle, r, b, p2())};
}

bool CubicBezierCurve::isNearLinear() const {
    // A zero chord has no direction and would make isNearLine divide by zero.
    if (p1() == p2()) return true;
    CGPoint chord{p2().x - p1().x, p2().y - p1().y};
    return isNearLine(ctrl1_, p1(), chord) && isNearLine(ctrl2_, p2(), chord);
}
