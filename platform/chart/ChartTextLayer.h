#pragma once

// A text in a text style, with an optional background fill and paddings around the text:
// data labels, annotations, axis labels and the graph title are drawn as these.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/chart/ChartFill.h"
#include "platform/chart/ChartTextStyle.h"
#include "platform/graphics/CGContext.h"

class ChartTextLayer;
using ChartTextLayerPtr = std::shared_ptr<ChartTextLayer>;

class ChartTextLayer {
public:
    ChartTextLayer(std::string text, ChartTextStyle style);
    static ChartTextLayerPtr make(std::string text, ChartTextStyle style) {
        return std::make_shared<ChartTextLayer>(std::move(text), std::move(style));
    }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const ChartTextStyle& textStyle() const { return style_; }
    void setTextStyle(ChartTextStyle style);
    const std::optional<ChartFill>& fill() const { return fill_; }
    void setFill(std::optional<ChartFill> fill) { fill_ = std::move(fill); }
    double padding() const { return padding_; }
    void setPadding(double padding) { padding_ = padding; }

    // The text's size plus the paddings, measured once per text and style.
    CGSize sizeThatFits() const;

    // Draws the layer rotated by `rotation` (radians, counter-clockwise on screen) about
    // `position`, with the point `anchor` of the layer (fractions of its size, y down) on
    // `position`.
    void drawAtPoint(CGContext& context, CGPoint position, CGPoint anchor, double rotation) const;
    // The size of the bounding box of the layer turned by the rotation.
    CGSize rotatedSize(double rotation) const;
    // The bounding box on screen of what drawAtPoint draws.
    CGRect frameAtPoint(CGPoint position, CGPoint anchor, double rotation) const;
    // The corners on screen of the turned box drawAtPoint draws, in order round it.
    std::array<CGPoint, 4> cornersAtPoint(CGPoint position, CGPoint anchor, double rotation) const;
    // The lowest point on screen (largest y) of the turned box between x0 and x1; none when
    // it does not reach between them.
    static std::optional<double> lowestBetween(const std::array<CGPoint, 4>& corners, double x0, double x1);
    // The highest (smallest y), likewise.
    static std::optional<double> highestBetween(const std::array<CGPoint, 4>& corners, double x0, double x1);
    // Whether two turned boxes overlap or come closer than the gap.
    static bool boxesMeet(const std::array<CGPoint, 4>& a, const std::array<CGPoint, 4>& b, double gap);

private:
    CGAffineTransform placement(CGPoint position, CGPoint anchor, double rotation) const;

    std::string text_;
    ChartTextStyle style_;
    std::optional<ChartFill> fill_;
    double padding_ = 0;
    mutable std::optional<CGSize> measured_;
};
