#pragma once

// A colour gradient: colours at locations from 0 to 1 along an axis, drawn by
// CGContext::drawLinearGradient. Without locations the colours are spaced evenly.

#include <memory>
#include <vector>

#include "platform/graphics/CGContext.h"

class CGGradient;
using CGGradientPtr = std::shared_ptr<const CGGradient>;

class CGGradient {
public:
    struct Stop {
        CGColor color;
        double location = 0;
    };

    // Locations, when given, pair with the colours in order (missing ones are spaced evenly).
    static CGGradientPtr createWithColors(const std::vector<CGColor>& colors, const std::vector<double>& locations = {});

    const std::vector<Stop>& stops() const { return stops_; }

private:
    std::vector<Stop> stops_;
};
