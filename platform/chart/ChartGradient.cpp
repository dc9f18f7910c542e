/*
 * Keeps colour stops sorted by position and turns them either into one blended colour or into a
 * cairo pattern that fills the context's current path. Both uses rely on the order that
 * addColorStop keeps.
 */
#include "platform/chart/ChartGradient.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

ChartGradient ChartGradient::gradientWithBeginningColor(const ChartColor& begin, const ChartColor& end) {
    ChartGradient gradient;
    gradient.stops_ = {{begin, 0}, {end, 1}};
    return gradient;
}

ChartGradient ChartGradient::addColorStop(const ChartColor& color, double position) const {
    ChartGradient copy = *this;
    // A stop at a position already taken goes after the existing one, so adding red and then blue
    // at 0.5 makes a hard edge from red to blue.
    auto at = std::upper_bound(copy.stops_.begin(), copy.stops_.end(), position,
                               [](double p, const Stop& s) { return p < s.position; });
    copy.stops_.insert(at, Stop{color, position});
    return copy;
}

ChartColor ChartGradient::colorAtPosition(double position) const {
    if (stops_.empty()) return ChartColor::clearColor();
    if (position <= stops_.front().position) return stops_.front().color;
    for (std::size_t i = 1; i < stops_.size(); ++i) {
        const Stop& a = stops_[i - 1];
        const Stop& b = stops_[i];
        if (position <= b.position) {
            double span = b.position - a.position;
            // The share of the way from a to b: between stops at 0.2 and 0.6, position 0.3 gives
            // 0.25, a quarter of b's colour.
            double t = span > 0 ? (position - a.position) / span : 1;
            return {a.color.red + (b.color.red - a.color.red) * t, a.color.green + (b.color.green - a.color.green) * t,
                    a.color.blue + (b.color.blue - a.color.blue) * t, a.color.alpha + (b.color.alpha - a.color.alpha) * t};
        }
    }
    return stops_.back().color;
}

void ChartGradient::fillPathInContext(CGContext& context, CGRect rect) const {
    cairo_t* cr = context.cairo();
    rect = CGRectStandardize(rect);
    cairo_pattern_t* pattern = nullptr;
    double cx = CGRectGetMidX(rect), cy = CGRectGetMidY(rect);
    if (type_ == ChartGradientType::Radial) {
        double radius = std::max(rect.size.width, rect.size.height) / 2;
        // The lower limit keeps the outer circle larger than the inner one, whose radius is 0,
        // even for an empty rectangle.
        pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(radius, 0.5));
    } else {
        // The line through the centre at the angle, long enough to span the rectangle; y
        // points down on screen, so a counter-clockwise angle goes up.
        double radians = angle_ * M_PI / 180;
        double dx = std::cos(radians), dy = -std::sin(radians);
        // Half the rectangle's extent along the direction: 50 for a 100 by 60 area at 0 degrees,
        // 30 at 90, about 56.6 at 45, where two opposite corners fall on the ends of the line.
        double half = (std::fabs(dx) * rect.size.width + std::fabs(dy) * rect.size.height) / 2;
        pattern = cairo_pattern_create_linear(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half);
    }
    // The pattern is handed straight to cairo, so the context's alpha has to be multiplied into
    // each stop here.
    double alpha = context.alpha();
    for (const Stop& stop : stops_)
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(stop.position, 0.0, 1.0), stop.color.red, stop.color.green,
                                          stop.color.blue, stop.color.alpha * alpha);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}
