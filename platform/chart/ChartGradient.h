#pragma once

// A colour gradient: colour stops between positions 0 and 1, drawn along an angle (axial)
// or outwards from the centre of the area it fills (radial).

#include <vector>

#include "platform/chart/ChartColor.h"
#include "platform/graphics/CGContext.h"

enum class ChartGradientType { Axial = 0, Radial = 1 };

class ChartGradient {
public:
    struct Stop {
        ChartColor color;
        double position = 0;
        friend bool operator==(const Stop&, const Stop&) = default;
    };

    ChartGradient() = default;
    static ChartGradient gradientWithBeginningColor(const ChartColor& begin, const ChartColor& end);

    // A copy with one more stop (kept in position order).
    ChartGradient addColorStop(const ChartColor& color, double position) const;
    const std::vector<Stop>& stops() const { return stops_; }

    // Degrees, counter-clockwise from the x axis: 90 runs from bottom to top.
    double angle() const { return angle_; }
    void setAngle(double degrees) { angle_ = degrees; }
    ChartGradientType gradientType() const { return type_; }
    void setGradientType(ChartGradientType type) { type_ = type; }

    // The colour at a position, interpolated between the stops around it.
    ChartColor colorAtPosition(double position) const;

    // Fills the context's current path (which it consumes), the gradient spread over rect.
    void fillPathInContext(CGContext& context, CGRect rect) const;

    friend bool operator==(const ChartGradient&, const ChartGradient&) = default;

private:
    std::vector<Stop> stops_;
    double angle_ = 0;
    ChartGradientType type_ = ChartGradientType::Axial;
};
