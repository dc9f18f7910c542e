/*
 * Declares the straight-line kind of BezierCurve, which adds no data to the two end points it
 * hands to its base class.
 */
#pragma once

// A straight segment: always near linear.

#include "support/image/BezierCurve.h"

class LinearBezierCurve : public BezierCurve {
public:
    LinearBezierCurve(CGPoint startPoint, CGPoint endPoint) : BezierCurve(startPoint, endPoint) {}
    static std::shared_ptr<LinearBezierCurve> linearCurveWithStartPoint(CGPoint startPoint, CGPoint endPoint);

    std::array<BezierCurvePtr, 2> subdivided() const override;
    bool isNearLinear() const override { return true; }
};
