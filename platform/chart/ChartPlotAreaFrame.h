/*
 * Plain storage for the look of the frame: the setters store what they are given and do not ask
 * for a redraw themselves.
 */
#pragma once

// The frame around the plot area: paddings between its edge and the plot area, a fill, a
// border line, and whether what the plots draw is clipped to it.

#include <memory>
#include <optional>

#include "platform/chart/ChartFill.h"
#include "platform/chart/ChartLineStyle.h"
#include "platform/chart/ChartPlotArea.h"

class ChartPlotAreaFrame {
public:
    // The plot area is a member, so the reference is valid only as long as the frame lives. Fills
    // and annotations are set through it.
    ChartPlotArea& plotArea() { return plotArea_; }
    const ChartPlotArea& plotArea() const { return plotArea_; }

    double paddingLeft() const { return padding_.left; }
    void setPaddingLeft(double v) { padding_.left = v; }
    double paddingTop() const { return padding_.top; }
    void setPaddingTop(double v) { padding_.top = v; }
    double paddingRight() const { return padding_.right; }
    void setPaddingRight(double v) { padding_.right = v; }
    double paddingBottom() const { return padding_.bottom; }
    void setPaddingBottom(double v) { padding_.bottom = v; }
    const UIEdgeInsets& paddings() const { return padding_; }

    const std::optional<ChartFill>& fill() const { return fill_; }
    void setFill(std::optional<ChartFill> fill) { fill_ = std::move(fill); }
    const std::optional<ChartLineStyle>& borderLineStyle() const { return borderLineStyle_; }
    // Passing std::nullopt removes the style, which is not the same as the default one.
    void setBorderLineStyle(std::optional<ChartLineStyle> style) { borderLineStyle_ = style; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    bool masksToBorder() const { return masksToBorder_; }
    void setMasksToBorder(bool masks) { masksToBorder_ = masks; }

private:
    ChartPlotArea plotArea_;
    UIEdgeInsets padding_;
    std::optional<ChartFill> fill_;
    // A new frame starts with a default line style, while its fill starts empty.
    std::optional<ChartLineStyle> borderLineStyle_ = ChartLineStyle{};
    double cornerRadius_ = 0;
    // On from the start; what the plots draw may pass the border only after
    // setMasksToBorder(false).
    bool masksToBorder_ = true;
};
