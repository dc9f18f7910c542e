/*
 * Chains curves by starting each at current_ and then moving current_ to its end. Flattening lets
 * the curves append their points in order to one list.
 */
#include "support/image/Spline.h"

#include "support/image/CubicBezierCurve.h"
#include "support/image/LinearBezierCurve.h"
#include "support/image/QuadraticBezierCurve.h"

std::shared_ptr<Spline> Spline::splineAtPoint(CGPoint point) { return std::make_shared<Spline>(point); }

void Spline::addLinearCurveToPoint(CGPoint point) {
    curves_.push_back(std::make_shared<LinearBezierCurve>(current_, point));
    // Moved only after the curve is built, because the curve starts at the old value.
    current_ = point;
}

void Spline::addQuadCurveWithControl(CGPoint control, CGPoint toPoint) {
    curves_.push_back(std::make_shared<QuadraticBezierCurve>(current_, control, toPoint));
    current_ = toPoint;
}

void Spline::addCubicCurveWithControl1(CGPoint control1, CGPoint control2, CGPoint toPoint) {
    curves_.push_back(std::make_shared<CubicBezierCurve>(current_, control1, control2, toPoint));
    current_ = toPoint;
}

void Spline::removeLastCurve() {
    if (!curves_.empty()) curves_.pop_back();
}

std::vector<CGPoint> Spline::asPointArray() const {
    if (curves_.empty()) return {begin_};
    std::vector<CGPoint> points;
    // A starting capacity only; the list grows when the curves yield more points.
    points.reserve(curves_.size() * 3);
    for (const BezierCurvePtr& curve : curves_) curve->addToPointArray(points);
    // Read from the curve, as current_ may differ after removeLastCurve or setCurrent.
    points.push_back(curves_.back()->p2());
    return points;
}
