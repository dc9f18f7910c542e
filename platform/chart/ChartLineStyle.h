#pragma once

// How a line is stroked: width and colour. A style is a value; "no line" is an empty
// std::optional<ChartLineStyle> wherever a line may be left out.

#include "platform/chart/ChartColor.h"
#include "platform/graphics/CGContext.h"

struct ChartLineStyle {
    double lineWidth = 1;
    ChartColor lineColor = ChartColor::blackColor();

    static ChartLineStyle lineStyle() { return {}; }
    // Sets the context's stroke for this style.
    void setLineStyleInContext(CGContext& context) const {
        context.setLineWidth(lineWidth);
        context.setStrokeColor(lineColor.cgColor());
    }
    friend bool operator==(const ChartLineStyle&, const ChartLineStyle&) = default;
};

// Styles are values here, so the mutable kind is the same type.
using ChartMutableLineStyle = ChartLineStyle;
