/*
 * Builds straight segments and cuts them in two at the middle.
 */
#include "support/image/LinearBezierCurve.h"

std::shared_ptr<LinearBezierCurve> LinearBezierCurve::linearCurveWithStartPoint(CGPoint startPoint, CGPoint endPoint) {
    return std::make_shared<LinearBezierCurve>(startPoint, endPoint);
}

std::array<BezierCurvePtr, 2> LinearBezierCurve::subdivided() const {
    // Both halves share this point, so they meet exactly: (0,0) to (4,2) splits at (2,1).
    CGPoint mid{(p1().x + p2().x) / 2, (p1().y + p2().y) / 2};
    return {std::make_shared<LinearBezierCurve>(p1(), mid), std::make_shared<LinearBezierCurve>(mid, p2())};
}
