#pragma once

// A curve with one control point.

#include "support/image/BezierCurve.h"

class QuadraticBezierCurve : public BezierCurve {
public:
    QuadraticBezierCurve(CGPoint startPoint, CGPoint controlPoint, CGPoint endPoint)
        : BezierCurve(startPoint, endPoint), ctrl_(controlPoint) {}
    static std::shared_ptr<QuadraticBezierCurve> quadraticCurveWithStartPoint(CGPoint startPoint, CGPoint controlPoint,
                                                                              CGPoint endPoint);

    CGPoint ctrl() const { return ctrl_; }

    std::array<BezierCurvePtr, 2> subdivided() const override;
    // Start equals end, or the control point equals either end or lies within 0.5 of the
    // chord's line.
    bool isNearLinear() const override;

private:
    CGPoint ctrl_;
};
