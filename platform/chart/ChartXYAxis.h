#pragma once

// One axis of an x-y graph: its line, major and minor ticks and grid lines, tick labels
// (at locations the caller gives, at a fixed interval or chosen automatically), a title,
// where it crosses the other axis or the plot-area edge it is held at, and the ranges over
// which it and its grid lines are drawn.

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/chart/ChartAxisLabel.h"
#include "platform/chart/ChartConstraints.h"
#include "platform/chart/ChartLineStyle.h"
#include "platform/chart/ChartPlotRange.h"
#include "platform/chart/ChartTextStyle.h"
#include "platform/graphics/CGContext.h"

class ChartXYPlotSpace;
class ChartXYAxis;
using ChartXYAxisPtr = std::shared_ptr<ChartXYAxis>;

enum class ChartAxisLabelingPolicy {
    LocationsProvided = 0,
    FixedInterval = 1,
    Automatic = 3,
};

class ChartXYAxis {
public:
    explicit ChartXYAxis(ChartCoordinate coordinate) : coordinate_(coordinate) {}

    ChartCoordinate coordinate() const { return coordinate_; }

    ChartAxisLabelingPolicy labelingPolicy() const { return labelingPolicy_; }
    void setLabelingPolicy(ChartAxisLabelingPolicy policy) { labelingPolicy_ = policy; }
    double majorIntervalLength() const { return majorIntervalLength_; }
    void setMajorIntervalLength(double length) { majorIntervalLength_ = length; }
    int minorTicksPerInterval() const { return minorTicksPerInterval_; }
    void setMinorTicksPerInterval(int count) { minorTicksPerInterval_ = count; }
    int preferredNumberOfMajorTicks() const { return preferredNumberOfMajorTicks_; }
    void setPreferredNumberOfMajorTicks(int count) { preferredNumberOfMajorTicks_ = count; }

    // The value on the other coordinate where this axis crosses it.
    double orthogonalPosition() const { return orthogonalPosition_; }
    void setOrthogonalPosition(double value) { orthogonalPosition_ = value; }
    const ChartConstraints& axisConstraints() const { return constraints_; }
    void setAxisConstraints(ChartConstraints constraints) { constraints_ = constraints; }
    // None: the whole plot range.
    const std::optional<ChartPlotRange>& visibleRange() const { return visibleRange_; }
    void setVisibleRange(std::optional<ChartPlotRange> range) { visibleRange_ = range; }
    const std::optional<ChartPlotRange>& gridLinesRange() const { return gridLinesRange_; }
    void setGridLinesRange(std::optional<ChartPlotRange> range) { gridLinesRange_ = range; }

    const std::optional<ChartLineStyle>& axisLineStyle() const { return axisLineStyle_; }
    void setAxisLineStyle(std::optional<ChartLineStyle> style) { axisLineStyle_ = style; }
    const std::optional<ChartLineStyle>& majorTickLineStyle() const { return majorTickLineStyle_; }
    void setMajorTickLineStyle(std::optional<ChartLineStyle> style) { majorTickLineStyle_ = style; }
    const std::optional<ChartLineStyle>& minorTickLineStyle() const { return minorTickLineStyle_; }
    void setMinorTickLineStyle(std::optional<ChartLineStyle> style) { minorTickLineStyle_ = style; }
    const std::optional<ChartLineStyle>& majorGridLineStyle() const { return majorGridLineStyle_; }
    void setMajorGridLineStyle(std::optional<ChartLineStyle> style) { majorGridLineStyle_ = style; }
    const std::optional<ChartLineStyle>& minorGridLineStyle() const { return minorGridLineStyle_; }
    void setMinorGridLineStyle(std::optional<ChartLineStyle> style) { minorGridLineStyle_ = style; }
    double majorTickLength() const { return majorTickLength_; }
    void setMajorTickLength(double length) { majorTickLength_ = length; }
    double minorTickLength() const { return minorTickLength_; }
    void setMinorTickLength(double length) { minorTickLength_ = length; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    double titleOffset() const { return titleOffset_; }
    void setTitleOffset(double offset) { titleOffset_ = offset; }
    const ChartTextStyle& titleTextStyle() const { return titleTextStyle_; }
    void setTitleTextStyle(ChartTextStyle style) { titleTextStyle_ = std::move(style); }

    const ChartTextStyle& labelTextStyle() const { return labelTextStyle_; }
    void setLabelTextStyle(ChartTextStyle style) { labelTextStyle_ = std::move(style); }
    double labelOffset() const { return labelOffset_; }
    void setLabelOffset(double offset) { labelOffset_ = offset; }
    double labelRotation() const { return labelRotation_; }
    void setLabelRotation(double rotation) { labelRotation_ = rotation; }
    // Tick labels of the automatic and fixed-interval policies: numbers with at most this
    // many fraction digits. None: no tick labels.
    const std::optional<int>& labelFormatter() const { return labelFormatter_; }
    void setLabelFormatter(std::optional<int> maximumFractionDigits) { labelFormatter_ = maximumFractionDigits; }

    // The locations-provided policy draws these labels and ticks.
    const std::vector<ChartAxisLabel>& axisLabels() const { return axisLabels_; }
    void setAxisLabels(std::vector<ChartAxisLabel> labels) { axisLabels_ = std::move(labels); }
    const std::set<double>& majorTickLocations() const { return majorTickLocations_; }
    void setMajorTickLocations(std::set<double> locations) { majorTickLocations_ = std::move(locations); }
    const std::set<double>& minorTickLocations() const { return minorTickLocations_; }
    void setMinorTickLocations(std::set<double> locations) { minorTickLocations_ = std::move(locations); }

    // The major and minor tick locations the policy asks for over the range (the labels go
    // on the major ones). Drawn where their labels would not fit, the axis labels fewer.
    struct Ticks {
        std::vector<double> major;
        std::vector<double> minor;
    };
    Ticks ticksForRange(const ChartPlotRange& range) const;
    // The text of a tick label under the formatter: at most that many fraction digits,
    // without trailing zeros.
    static std::string formatNumber(double value, int maximumFractionDigits);

    // The grid lines (clipped to the plot area by the caller), then the rest.
    void drawGridLinesInContext(CGContext& context, const ChartXYPlotSpace& space, CGRect plotArea) const;
    void drawInContext(CGContext& context, const ChartXYPlotSpace& space, CGRect plotArea) const;

    // A text the axis draws, turned about its centre (graph coordinates).
    struct PlacedText {
        ChartTextLayerPtr layer;
        CGPoint center;
        double rotation = 0;
        CGRect frame() const { return layer->frameAtPoint(center, {0.5, 0.5}, rotation); }
        std::array<CGPoint, 4> corners() const { return layer->cornersAtPoint(center, {0.5, 0.5}, rotation); }
    };
    // The tick labels as drawInContext places them: each turned box just off the axis line.
    std::vector<PlacedText> tickLabelPlacements(const ChartXYPlotSpace& space, CGRect plotArea) const;
    // The title as drawInContext places it (none without a title): at the title offset from
    // the axis line, or further out when the tick labels reach further, so the two never meet.
    std::optional<PlacedText> titlePlacement(const ChartXYPlotSpace& space, CGRect plotArea) const;

    // The most ticks an axis draws, whatever the range and interval say.
    static constexpr std::size_t kMaximumTicks = 20000;
    // The least room between two numbered tick labels.
    static constexpr double kLabelGap = 4;

private:
    // Screen position of the axis line across the plot area (y for an x axis, x for a y axis).
    double linePosition(const ChartXYPlotSpace& space, CGRect plotArea) const;
    CGPoint pointAt(double value, double line, const ChartXYPlotSpace& space, CGRect plotArea) const;
    ChartPlotRange drawnRange(const ChartXYPlotSpace& space) const;
    // The interval the fixed-interval policy keeps over the range; none when the policy is
    // another or its interval is left to the automatic choice.
    std::optional<double> fixedInterval(const ChartPlotRange& range) const;
    double majorInterval(const ChartPlotRange& range) const;
    // The ticks drawn over the plot area: those the policy asks for, or, where their numbers
    // would meet, fewer at a wider interval.
    Ticks drawnTicks(const ChartXYPlotSpace& space, CGRect plotArea) const;
    PlacedText placedLabel(ChartTextLayerPtr layer, double value, double offset, double rotation, const ChartXYPlotSpace& space,
                           CGRect plotArea) const;
    PlacedText placedNumber(double value, const ChartXYPlotSpace& space, CGRect plotArea) const;
    bool numbersMeet(const std::vector<double>& values, const ChartXYPlotSpace& space, CGRect plotArea) const;
    // The tick labels, numbers going on the drawn ticks given (drawnTicks's).
    std::vector<PlacedText> tickLabelPlacements(const ChartXYPlotSpace& space, CGRect plotArea, const Ticks& drawn) const;
    std::optional<PlacedText> titleBeyond(const std::vector<PlacedText>& labels, const ChartXYPlotSpace& space,
                                          CGRect plotArea) const;

    ChartCoordinate coordinate_;
    ChartAxisLabelingPolicy labelingPolicy_ = ChartAxisLabelingPolicy::FixedInterval;
    double majorIntervalLength_ = 1;
    int minorTicksPerInterval_ = 1;
    int preferredNumberOfMajorTicks_ = 0;
    double orthogonalPosition_ = 0;
    ChartConstraints constraints_;
    std::optional<ChartPlotRange> visibleRange_;
    std::optional<ChartPlotRange> gridLinesRange_;
    std::optional<ChartLineStyle> axisLineStyle_ = ChartLineStyle{};
    std::optional<ChartLineStyle> majorTickLineStyle_ = ChartLineStyle{};
    std::optional<ChartLineStyle> minorTickLineStyle_ = ChartLineStyle{};
    std::optional<ChartLineStyle> majorGridLineStyle_;
    std::optional<ChartLineStyle> minorGridLineStyle_;
    double majorTickLength_ = 5;
    double minorTickLength_ = 3;
    std::string title_;
    double titleOffset_ = 30;
    ChartTextStyle titleTextStyle_;
    ChartTextStyle labelTextStyle_;
    double labelOffset_ = 2;
    double labelRotation_ = 0;
    std::optional<int> labelFormatter_ = 1;
    std::vector<ChartAxisLabel> axisLabels_;
    std::set<double> majorTickLocations_;
    std::set<double> minorTickLocations_;
};
