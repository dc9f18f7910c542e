#pragma once

// A Bézier curve from p1 to p2 that flattens itself into a list of points: it splits in
// halves until every part is nearly straight (its control points within 0.5 of its chord).

#include <array>
#include <memory>
#include <vector>

#include "platform/graphics/CGGeometry.h"

// Halfway from a to b.
inline CGPoint midpoint(CGPoint a, CGPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

class BezierCurve;
using BezierCurvePtr = std::shared_ptr<const BezierCurve>;

class BezierCurve {
public:
    BezierCurve(CGPoint p1, CGPoint p2) : p1_(p1), p2_(p2) {}
    virtual ~BezierCurve() = default;

    CGPoint p1() const { return p1_; }
    CGPoint p2() const { return p2_; }

    // The two halves, split at parameter 1/2.
    virtual std::array<BezierCurvePtr, 2> subdivided() const = 0;
    virtual bool isNearLinear() const = 0;
    // The flattened curve, both ends included.
    std::vector<CGPoint> asPointArray() const;
    // Appends the flattened curve without its end point, so that curves chain.
    void addToPointArray(std::vector<CGPoint>& points) const;

protected:
    // True when q lies less than 0.5 from the line through from along chord (a point beyond
    // either end but on the line counts as near).
    static bool isNearLine(CGPoint q, CGPoint from, CGPoint chord);

private:
    void addToPointArray(std::vector<CGPoint>& points, int depth) const;

    CGPoint p1_;
    CGPoint p2_;
};
