#pragma once

// Measurements along a list of points (a flattened curve): its length, the point at a
// distance from the start, and the points bounding a stretch. A negative starting distance
// raises "PointNotFoundException" ("Point is before start of curve").

#include <cstdint>
#include <vector>

#include "platform/graphics/CGGeometry.h"

inline constexpr const char* PointNotFoundException = "PointNotFoundException";

struct PointArrayLocation {
    CGPoint point;
    double angle = 0;  // radians, of the segment the point lies on
};

struct PointArrayBounds {
    CGPoint startPoint;
    CGPoint endPoint;
    // Of the point that ends the segment each bound lies on; the point count when past the end.
    std::int64_t startIndex = 0;
    std::int64_t endIndex = 0;
};

// Straight-line distance from a to b.
double distanceBetween(CGPoint a, CGPoint b);
// Sum of the distances between consecutive points.
double length(const std::vector<CGPoint>& points);
// Past the end: the last point, with the angle of the last segment.
PointArrayLocation locationAtDistance(const std::vector<CGPoint>& points, double distance);
// A to-distance below the from-distance is not reordered.
PointArrayBounds pointArrayBoundsFromDistance(const std::vector<CGPoint>& points, double from, double to);
