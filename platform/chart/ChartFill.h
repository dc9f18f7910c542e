#pragma once

// What fills an area: a solid colour or a gradient.

#include <optional>

#include "platform/chart/ChartColor.h"
#include "platform/chart/ChartGradient.h"
#include "platform/graphics/CGContext.h"

class ChartFill {
public:
    ChartFill() = default;
    static ChartFill fillWithColor(const ChartColor& color);
    static ChartFill fillWithGradient(const ChartGradient& gradient);

    const std::optional<ChartColor>& color() const { return color_; }
    const std::optional<ChartGradient>& gradient() const { return gradient_; }
    // A colour that stands for the fill where one plain colour is needed (legend swatches of
    // gradients use their first stop).
    ChartColor representativeColor() const;

    void fillRect(CGContext& context, CGRect rect) const;
    // Fills the context's current path (which it consumes); rect spans a gradient.
    void fillPathInContext(CGContext& context, CGRect rect) const;

    friend bool operator==(const ChartFill&, const ChartFill&) = default;

private:
    std::optional<ChartColor> color_;
    std::optional<ChartGradient> gradient_;
};
