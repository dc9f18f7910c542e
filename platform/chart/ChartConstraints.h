#pragma once

// Where an axis is held instead of crossing the other axis: a fixed offset from the lower
// edge of the plot area (the left edge for a y axis, the bottom for an x axis).

#include <optional>

struct ChartConstraints {
    std::optional<double> lowerOffset;

    static ChartConstraints constraintWithLowerOffset(double offset) { return {offset}; }
};
