#pragma once

// Bézier curves chained end to end from a first point; flattened as one list of points.

#include <memory>
#include <vector>

#include "support/image/BezierCurve.h"

class Spline {
public:
    explicit Spline(CGPoint point) : begin_(point), current_(point) { curves_.reserve(20); }
    virtual ~Spline() = default;
    static std::shared_ptr<Spline> splineAtPoint(CGPoint point);

    const std::vector<BezierCurvePtr>& curves() const { return curves_; }
    CGPoint begin() const { return begin_; }
    // Where the next curve starts.
    CGPoint current() const { return current_; }

    void addLinearCurveToPoint(CGPoint point);
    void addQuadCurveWithControl(CGPoint control, CGPoint toPoint);
    void addCubicCurveWithControl1(CGPoint control1, CGPoint control2, CGPoint toPoint);
    // Drops the last curve; current() stays where it is.
    void removeLastCurve();

    // begin() alone when there are no curves.
    std::vector<CGPoint> asPointArray() const;

protected:
    void setCurrent(CGPoint point) { current_ = point; }

private:
    std::vector<BezierCurvePtr> curves_;
    CGPoint begin_;
    CGPoint current_;
};
