#pragma once

// A range of data values on one coordinate: a location and a length (which may be
// negative, running down from the location).

#include <algorithm>

enum class ChartCoordinate { X = 0, Y = 1 };

struct ChartPlotRange {
    double location = 0;
    double length = 0;

    static ChartPlotRange plotRangeWithLocation(double location, double length) { return {location, length}; }

    double end() const { return location + length; }
    double minLimit() const { return std::min(location, end()); }
    double maxLimit() const { return std::max(location, end()); }
    double midPoint() const { return location + length / 2; }
    bool contains(double value) const { return value >= minLimit() && value <= maxLimit(); }

    // Grows (or shrinks) the length by the factor, keeping the midpoint.
    void expandRangeByFactor(double factor);
    // Moves the range, keeping its length, so that its end lies inside other (when it does
    // not already).
    void shiftEndToFitInRange(const ChartPlotRange& other);
    // Moves the range, keeping its length, so that its location lies inside other.
    void shiftLocationToFitInRange(const ChartPlotRange& other);
    // The smallest range holding both.
    void unionPlotRange(const ChartPlotRange& other);

    friend bool operator==(const ChartPlotRange&, const ChartPlotRange&) = default;
};
