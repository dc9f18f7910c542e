/*
 * Grows a chain of curves point by point: each call drops the provisional tail, fixes one cubic if
 * the point is accepted, then draws a new tail, so calls must follow drawing order.
 */
#include "support/image/CatmullRomSpline.h"
#include "support/image/NSArray+PointArray.h"

#include <cmath>

namespace {

constexpr double acceptDistance = 15;

// A zero vector stays as it is.
CGPoint unit(CGPoint v) {
    double length = std::hypot(v.x, v.y);
    if (length == 0) return v;
    return {v.x / length, v.y / length};
}

}  // namespace

std::shared_ptr<CatmullRomSpline> CatmullRomSpline::catmullRomSplineAtPoint(CGPoint point) {
    return std::make_shared<CatmullRomSpline>(point);
}

void CatmullRomSpline::addPoint(CGPoint n) {
    // The previous call's provisional tail.
    if (!curves().empty()) removeLastCurve();

    if (distanceBetween(p_, n) >= acceptDistance) {
        p3_ = p2_;
        p2_ = p1_;
        p1_ = p_;
        p_ = n;
        double t = distanceBetween(p1_, p2_) / 3;
        CGPoint in = unit({p1_.x - p3_.x, p1_.y - p3_.y}), out = unit({p_.x - p2_.x, p_.y - p2_.y});
        addCubicCurveWithControl1({p2_.x + t * in.x, p2_.y + t * in.y}, {p1_.x - t * out.x, p1_.y - t * out.y}, p1_);
    }

    CGPoint fixedEnd = current();
    addQuadCurveWithControl({p1_.x + (p_.x - p2_.x) / 5, p1_.y + (p_.y - p2_.y) / 5}, n);
    // The tail must not move the chain's end: the next call removes it and starts its cubic from
    // here.
    setCurrent(fixedEnd);
}
