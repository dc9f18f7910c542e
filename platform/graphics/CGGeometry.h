/*
 * Plain value types and free inline functions that compute on copies: a call returns its result
 * and touches no shared state. The edge getters, and the containment, intersection and union tests
 * built on them, first turn a mirrored rectangle into its positive form, while offsets, edge
 * insets and equality use the stored numbers as they are. Translating, scaling or rotating a
 * transform goes through the one concatenation, with the new step applied before the existing
 * transform.
 */
#pragma once

// Points, sizes, rectangles, edge insets and affine transforms, in points (double), with
// the platform's helper functions. The y axis points down, as on screen.

#include <algorithm>
#include <cmath>

struct CGPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    // Compares the stored fields exactly, with no tolerance: x 10 with width -4 differs from x 6
    // with width 4, though both cover the same area.
    friend bool operator==(const CGRect&, const CGRect&) = default;
};

struct UIEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const UIEdgeInsets&, const UIEdgeInsets&) = default;
};

// [a b 0; c d 0; tx ty 1], applied as x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    friend bool operator==(const CGAffineTransform&, const CGAffineTransform&) = default;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGPoint CGPointMake(double x, double y) { return {x, y}; }
inline CGSize CGSizeMake(double w, double h) { return {w, h}; }
inline CGRect CGRectMake(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }
inline UIEdgeInsets UIEdgeInsetsMake(double top, double left, double bottom, double right) {
    return {top, left, bottom, right};
}

// A rectangle with a negative width or height is read as its mirrored, positive form.
inline CGRect CGRectStandardize(CGRect r) {
    // The origin moves before the sign flips, since the move needs the negative width: x 10, width
    // -4 becomes x 6, width 4.
    if (r.size.width < 0) { r.origin.x += r.size.width; r.size.width = -r.size.width; }
    if (r.size.height < 0) { r.origin.y += r.size.height; r.size.height = -r.size.height; }
    return r;
}
inline double CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
inline double CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
inline double CGRectGetMaxX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width; }
inline double CGRectGetMaxY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height; }
inline double CGRectGetMidX(CGRect r) { return (CGRectGetMinX(r) + CGRectGetMaxX(r)) / 2; }
inline double CGRectGetMidY(CGRect r) { return (CGRectGetMinY(r) + CGRectGetMaxY(r)) / 2; }
inline double CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
inline double CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }
// Tests for exactly zero, so a negative size counts as an area and not as empty.
inline bool CGRectIsEmpty(CGRect r) { return r.size.width == 0 || r.size.height == 0; }
inline bool CGRectEqualToRect(CGRect a, CGRect b) { return a == b; }
// Half-open: the maximum edges are outside, as the platform has it.
inline bool CGRectContainsPoint(CGRect r, CGPoint p) {
    // An empty rectangle contains no point, because its minimum and maximum coincide.
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}
inline CGRect CGRectOffset(CGRect r, double dx, double dy) {
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}
inline CGRect CGRectInset(CGRect r, double dx, double dy) {
    r = CGRectStandardize(r);
    // Negative dx or dy enlarges. The size is not clamped: width 10 inset by 8 gives width -6,
    // which the edge getters read as mirrored.
    return CGRectMake(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}
inline CGRect CGRectIntersection(CGRect a, CGRect b) {
    double x0 = std::max(CGRectGetMinX(a), CGRectGetMinX(b)), y0 = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
    double x1 = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // Rectangles that only touch, or have no area, yield the zero rectangle, which is what
    // CGRectIntersectsRect tests for.
    if (x1 <= x0 || y1 <= y0) return CGRectZero;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
inline bool CGRectIntersectsRect(CGRect a, CGRect b) { return !CGRectIsEmpty(CGRectIntersection(a, b)); }
inline CGRect CGRectUnion(CGRect a, CGRect b) {
    // An empty side is left out, so its origin does not stretch the result; when both are empty, b
    // comes back.
    if (CGRectIsEmpty(a)) return CGRectStandardize(b);
    if (CGRectIsEmpty(b)) return CGRectStandardize(a);
    double x0 = std::min(CGRectGetMinX(a), CGRectGetMinX(b)), y0 = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    double x1 = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
// Negative insets enlarge. Top 10, left 5, bottom 20, right 15 turn a 100 by 50 rectangle at the
// origin into 80 by 20 at (5, 10).
inline CGRect UIEdgeInsetsInsetRect(CGRect r, UIEdgeInsets i) {
    return CGRectMake(r.origin.x + i.left, r.origin.y + i.top, r.size.width - i.left - i.right,
                      r.size.height - i.top - i.bottom);
}

inline CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
inline CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
// The point (1, 0) goes to (cos, sin), so with y down a positive angle turns clockwise on screen.
inline CGAffineTransform CGAffineTransformMakeRotation(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}
inline bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }
// t1 then t2.
inline CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
    // Order matters: scaling by 2 and then moving by 10 takes x 3 to 16, while the reverse order
    // takes it to 26.
    return {t1.a * t2.a + t1.b * t2.c,   t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,   t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
// The move is made in t's own coordinates: where t scales by 2, a tx of 10 shifts the result by
// 20.
inline CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx, double ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
inline CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
// A singular transform is returned unchanged, as the platform does.
inline CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t) {
    double det = t.a * t.d - t.b * t.c;
    if (det == 0) return t;
    // For a scale of 2 with tx 10, det is 4 and the inverse has a = 0.5 and tx = -5, which takes
    // 16 back to 3.
    return {t.d / det, -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det,
            (t.b * t.tx - t.a * t.ty) / det};
}
inline CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// The bounding box of the transformed corners.
inline CGRect CGRectApplyAffineTransform(CGRect r, const CGAffineTransform& t) {
    r = CGRectStandardize(r);
    CGPoint corners[4] = {CGPointApplyAffineTransform(r.origin, t),
                          CGPointApplyAffineTransform({CGRectGetMaxX(r), r.origin.y}, t),
                          CGPointApplyAffineTransform({r.origin.x, CGRectGetMaxY(r)}, t),
                          CGPointApplyAffineTransform({CGRectGetMaxX(r), CGRectGetMaxY(r)}, t)};
    // Starts from a real corner and not from zero, so a box far from the origin is not stretched
    // to it. A unit square turned 45 degrees gives a box with sides of about 1.41, so applying the
    // inverse does not bring back the original.
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const CGPoint& p : corners) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
