#pragma once

// Builds a path on a context while keeping its current point, so that tangent arcs between
// two lines (arc-to through a corner) can be drawn.

#include <cmath>

#include "platform/graphics/CGContext.h"

// A path builder that knows its current point, for tangent arcs between two lines.
struct PathPen {
    CGContext& context;
    CGPoint at{0, 0};

    inline void moveTo(double x, double y) {
        context.moveTo(x, y);
        at = {x, y};
    }
    inline void lineTo(double x, double y) {
        context.lineTo(x, y);
        at = {x, y};
    }
    // The arc of the given radius tangent to the line from the current point to (x1, y1)
    // and to the line from there to (x2, y2); a straight line when it cannot be made.
    inline void arcTo(double x1, double y1, double x2, double y2, double radius) {
        const double ax = at.x - x1, ay = at.y - y1, bx = x2 - x1, by = y2 - y1;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        const double cross = ax * by - ay * bx;
        if (radius <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-12) {
            lineTo(x1, y1);
            return;
        }
        const double cosTheta = (ax * bx + ay * by) / (la * lb);
        const double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, cosTheta)));
        const double tangent = radius / std::tan(theta / 2);
        const CGPoint t1{x1 + ax / la * tangent, y1 + ay / la * tangent};
        const CGPoint t2{x1 + bx / lb * tangent, y1 + by / lb * tangent};
        // The centre lies along the bisector, radius / sin(theta/2) from the corner.
        const double ux = ax / la + bx / lb, uy = ay / la + by / lb;
        const double ul = std::hypot(ux, uy);
        const double d = radius / std::sin(theta / 2);
        const CGPoint c{x1 + ux / ul * d, y1 + uy / ul * d};
        const double a1 = std::atan2(t1.y - c.y, t1.x - c.x);
        const double a2 = std::atan2(t2.y - c.y, t2.x - c.x);
        lineTo(t1.x, t1.y);
        // Screen coordinates (y down): a negative cross product turns clockwise.
        context.addArc(c.x, c.y, radius, a1, a2, cross > 0);
        at = t2;
    }
    inline void arc(double cx, double cy, double radius, double start, double end, bool counterclockwise) {
        context.addArc(cx, cy, radius, start, end, counterclockwise);
        at = {cx + radius * std::cos(end), cy + radius * std::sin(end)};
    }
};

