#pragma once

// A pie: one slice per record sized by field 0, from a start angle in a direction, around a
// centre given as fractions of the plot area. Slices take the data source's fills (asked at
// each reload; else a default palette) and radial offsets; an overlay fill covers the whole
// pie; labels sit at the radius plus the label offset, optionally turned with the radius.
// A slice without a size is not drawn and has no label; a pie without any shows its empty
// label at the centre instead. A label stands upright (turned half round where the radius
// would turn it upside down) and within its own slice, clear of the slice's sides, and never
// meets another: one that would meet the label of a larger slice or a side of its own moves out
// along its slice's middle until it stands clear, staying on the pie, and is left out when it
// cannot.

#include <array>
#include <optional>
#include <vector>

#include "platform/chart/ChartLineStyle.h"
#include "platform/chart/ChartPlot.h"

enum class ChartPieDirection { Clockwise = 0, CounterClockwise = 1 };

class ChartPieChart : public ChartPlot {
public:
    static std::shared_ptr<ChartPieChart> make() { return std::shared_ptr<ChartPieChart>(new ChartPieChart); }

    double pieRadius() const { return pieRadius_; }
    void setPieRadius(double radius) { pieRadius_ = radius; setNeedsDisplay(); }
    // Radians, counter-clockwise from the x axis.
    double startAngle() const { return startAngle_; }
    void setStartAngle(double angle) { startAngle_ = angle; setNeedsDisplay(); }
    // What is drawn now (the start angle while an animation moves it).
    double presentationStartAngle() const { return presentationValue("startAngle", startAngle_); }
    ChartPieDirection sliceDirection() const { return direction_; }
    void setSliceDirection(ChartPieDirection direction) { direction_ = direction; setNeedsDisplay(); }
    // Fractions of the plot area (y down from its top).
    CGPoint centerAnchor() const { return centerAnchor_; }
    void setCenterAnchor(CGPoint anchor) { centerAnchor_ = anchor; setNeedsDisplay(); }
    const std::optional<ChartFill>& overlayFill() const { return overlayFill_; }
    void setOverlayFill(std::optional<ChartFill> fill) { overlayFill_ = std::move(fill); setNeedsDisplay(); }
    const std::optional<ChartLineStyle>& borderLineStyle() const { return borderLineStyle_; }
    void setBorderLineStyle(std::optional<ChartLineStyle> style) { borderLineStyle_ = style; }
    bool labelRotationRelativeToRadius() const { return labelRotationRelativeToRadius_; }
    void setLabelRotationRelativeToRadius(bool relative) { labelRotationRelativeToRadius_ = relative; }
    // Shown at the centre when no slice has a size (every value zero, negative or missing).
    const ChartTextLayerPtr& emptyPieLabel() const { return emptyPieLabel_; }
    void setEmptyPieLabel(ChartTextLayerPtr label) { emptyPieLabel_ = std::move(label); setNeedsDisplay(); }

    // The palette of slices whose data source gives no fill: colour i of an endless cycle.
    static ChartColor defaultPieSliceColorForIndex(std::size_t index);

    // Slice i as drawn last: centre, start and end angle (radians, counter-clockwise,
    // end beyond start), outer radius.
    struct Slice {
        CGPoint center;
        double startAngle = 0;
        double endAngle = 0;
        double radius = 0;
    };
    std::vector<Slice> slices(const ChartXYPlotSpace& space);
    // Whether any slice has a size.
    bool hasSlices();
    // The record of the slice under a point (graph coordinates), if any.
    std::optional<std::size_t> sliceIndexAtPoint(CGPoint point, const ChartXYPlotSpace& space);

    std::optional<ChartPlotRange> plotRangeForCoordinate(ChartCoordinate coordinate) override { return std::nullopt; }
    void drawInContext(CGContext& context, const ChartXYPlotSpace& space) override;
    void drawLabelsInContext(CGContext& context, const ChartXYPlotSpace& space) override;

    // Fill and title of each legend entry, from the data source.
    struct LegendEntry {
        std::string title;
        ChartFill fill;
    };
    std::vector<LegendEntry> legendEntries();

    // A label as the last drawing placed it: its record and the corners of its turned box, in
    // order round it from the top left of its text.
    struct DrawnLabel {
        std::size_t index = 0;
        std::array<CGPoint, 4> corners;
    };
    const std::vector<DrawnLabel>& drawnLabels() const { return drawnLabels_; }

protected:
    ChartPieChart() = default;
    int numberOfFields() const override { return 1; }
    bool handleTapOnParts(CGPoint point, const ChartXYPlotSpace& space) override;
    void didLoadData(ChartPlotDataSource* source, std::size_t count) override;

private:
    // A slice's label as drawLabelsInContext places it: turned about its centre.
    struct PlacedLabel {
        std::size_t index = 0;
        ChartTextLayerPtr layer;
        CGPoint center;
        double rotation = 0;
        std::array<CGPoint, 4> corners() const { return layer->cornersAtPoint(center, {0.5, 0.5}, rotation); }
    };
    // The labels drawn, in record order: each at the label offset from the rim along its slice's
    // middle, unless it would meet the label of a larger slice (the larger placed first) or a
    // side of its own.
    std::vector<PlacedLabel> labelPlacements(const ChartXYPlotSpace& space);
    // The least room between two labels, and between a label and its slice's sides.
    static constexpr double kLabelGap = 3;

    ChartFill sliceFill(std::size_t index);
    CGPoint center(const ChartXYPlotSpace& space) const;

    double pieRadius_ = 40;
    double startAngle_ = M_PI / 2;
    ChartPieDirection direction_ = ChartPieDirection::Clockwise;
    CGPoint centerAnchor_{0.5, 0.5};
    std::optional<ChartFill> overlayFill_;
    std::optional<ChartLineStyle> borderLineStyle_;
    bool labelRotationRelativeToRadius_ = false;
    ChartTextLayerPtr emptyPieLabel_;
    // The data source's fill of each slice at the last reload; none: the palette's.
    std::vector<std::optional<ChartFill>> sliceFills_;
    std::vector<DrawnLabel> drawnLabels_;
};
