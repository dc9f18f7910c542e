#pragma once

// A curve with two control points.

#include "support/image/BezierCurve.h"

class CubicBezierCurve : public BezierCurve {
public:
    CubicBezierCurve(CGPoint start, CGPoint controlPoint1, CGPoint controlPoint2, CGPoint end)
        : BezierCurve(start, end), ctrl1_(controlPoint1), ctrl2_(controlPoint2) {}
    static std::shared_ptr<CubicBezierCurve> cubicCurveWithStart(CGPoint start, CGPoint controlPoint1,
                                                                 CGPoint controlPoint2, CGPoint end);

    CGPoint ctrl1() const { return ctrl1_; }
    CGPoint ctrl2() const { return ctrl2_; }

    std::array<BezierCurvePtr, 2> subdivided() const override;
    // Start equals end, or both control points lie within 0.5 of the chord's line.
    bool isNearLinear() const override;

private:
    CGPoint ctrl1_;
    CGPoint ctrl2_;
};
