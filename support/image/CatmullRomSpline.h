#pragma once

// A smooth chain through input points, as a finger or a tone curve draws it. A point closer
// than 15 to the last accepted one is not accepted; the fixed curves lag one accepted point
// behind, and a provisional tail always runs on to the newest input point.

#include "support/image/Spline.h"

class CatmullRomSpline : public Spline {
public:
    explicit CatmullRomSpline(CGPoint point) : Spline(point), p_(point), p1_(point), p2_(point), p3_(point) {}
    static std::shared_ptr<CatmullRomSpline> catmullRomSplineAtPoint(CGPoint point);

    void addPoint(CGPoint point);

    // The last four accepted points, newest first.
    CGPoint p() const { return p_; }
    CGPoint p1() const { return p1_; }
    CGPoint p2() const { return p2_; }
    CGPoint p3() const { return p3_; }

private:
    CGPoint p_, p1_, p2_, p3_;
};
