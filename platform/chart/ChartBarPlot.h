#pragma once

// Vertical bars: a bar per record at location field 0 from the base value to the tip
// field 1, of a width in data units, with rounded top corners, an outline and the data
// source's fill (asked at each reload). Labels sit above the tips. A vertical scale (the "transform.scale.y"
// presentation value) grows the bars from the base.

#include <optional>
#include <vector>

#include "platform/chart/ChartLineStyle.h"
#include "platform/chart/ChartPlot.h"

class ChartBarPlot : public ChartPlot {
public:
    static std::shared_ptr<ChartBarPlot> make() { return std::shared_ptr<ChartBarPlot>(new ChartBarPlot); }

    double barWidth() const { return barWidth_; }
    void setBarWidth(double width) { barWidth_ = width; setNeedsDisplay(); }
    double barCornerRadius() const { return barCornerRadius_; }
    void setBarCornerRadius(double radius) { barCornerRadius_ = radius; setNeedsDisplay(); }
    bool barsAreHorizontal() const { return horizontal_; }
    // Only vertical bars are drawn; the flag is kept for callers that set it.
    void setBarsAreHorizontal(bool horizontal) { horizontal_ = horizontal; }
    double baseValue() const { return baseValue_; }
    void setBaseValue(double value) { baseValue_ = value; setNeedsDisplay(); }
    const std::optional<ChartLineStyle>& lineStyle() const { return lineStyle_; }
    void setLineStyle(std::optional<ChartLineStyle> style) { lineStyle_ = style; setNeedsDisplay(); }
    const std::optional<ChartFill>& fill() const { return fill_; }
    void setFill(std::optional<ChartFill> fill) { fill_ = std::move(fill); setNeedsDisplay(); }

    // From the left edge of the first bar to the right edge of the last; none without bars.
    std::optional<ChartPlotRange> plotRangeEnclosingBars();
    // The range from the given one's location, long enough that the label above each bar
    // (where labelCenter puts it) stays inside the plot area of the space, whose x range is
    // set: the given range when it already does.
    ChartPlotRange yRangeHoldingLabels(ChartPlotRange range, const ChartXYPlotSpace& space);
    // Bar i as drawn at full height, in the graph's coordinates (none for a gap).
    std::optional<CGRect> barRect(std::size_t index, const ChartXYPlotSpace& space);
    // The centre of bar i's turned label: its box just beyond the bar's tip at the offset
    // (centred over the bar when level; rising from over the bar's middle when turned),
    // moved sideways into the plot-area frame and right of the plot area's left edge (the y
    // axis's labels), then raised (or for a bar below the base, lowered) clear of any other
    // bar its box would cross, as a long label turned over its neighbours would; the bars at
    // `scale` of their height (growing). None without a bar or a label.
    std::optional<CGPoint> labelCenter(std::size_t index, const ChartXYPlotSpace& space, double scale = 1);

    std::optional<ChartPlotRange> plotRangeForCoordinate(ChartCoordinate coordinate) override;
    void drawInContext(CGContext& context, const ChartXYPlotSpace& space) override;
    void drawLabelsInContext(CGContext& context, const ChartXYPlotSpace& space) override;

protected:
    ChartBarPlot() = default;
    bool handleTapOnParts(CGPoint point, const ChartXYPlotSpace& space) override;
    void didLoadData(ChartPlotDataSource* source, std::size_t count) override;

private:
    void addBarPath(CGContext& context, CGRect rect, bool tipUp) const;

    double barWidth_ = 0.5;
    double barCornerRadius_ = 0;
    bool horizontal_ = false;
    double baseValue_ = 0;
    std::optional<ChartLineStyle> lineStyle_ = ChartLineStyle{};
    std::optional<ChartFill> fill_ = ChartFill::fillWithColor(ChartColor::blackColor());
    // The data source's fill of each bar at the last reload; none: the plot's own.
    std::vector<std::optional<ChartFill>> barFills_;
};
