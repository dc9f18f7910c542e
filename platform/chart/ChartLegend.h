#pragma once

// The legend of a graph: a swatch and a title for each legend entry of the graph's pies,
// in columns, on a fill with a border and rounded corners.

#include <memory>
#include <optional>
#include <vector>

#include "platform/chart/ChartFill.h"
#include "platform/chart/ChartLineStyle.h"
#include "platform/chart/ChartPieChart.h"
#include "platform/chart/ChartTextStyle.h"
#include "platform/graphics/CGContext.h"

class ChartXYGraph;

class ChartLegend {
public:
    static std::shared_ptr<ChartLegend> legendWithGraph(ChartXYGraph& graph);

    int numberOfColumns() const { return columns_; }
    void setNumberOfColumns(int columns) { columns_ = std::max(columns, 1); }
    const std::optional<ChartFill>& fill() const { return fill_; }
    void setFill(std::optional<ChartFill> fill) { fill_ = std::move(fill); }
    const std::optional<ChartLineStyle>& borderLineStyle() const { return borderLineStyle_; }
    void setBorderLineStyle(std::optional<ChartLineStyle> style) { borderLineStyle_ = style; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    const ChartTextStyle& textStyle() const { return textStyle_; }
    void setTextStyle(ChartTextStyle style) { textStyle_ = std::move(style); }

    // The entries, asked of the graph's plots now.
    std::vector<ChartPieChart::LegendEntry> entries(ChartXYGraph& graph) const;
    // The legend's size for those entries; zero without entries.
    CGSize sizeForEntries(const std::vector<ChartPieChart::LegendEntry>& entries) const;
    // Draws the legend with its top-left corner at origin.
    void drawInContext(CGContext& context, CGPoint origin, const std::vector<ChartPieChart::LegendEntry>& entries) const;

private:
    int columns_ = 1;
    std::optional<ChartFill> fill_;
    std::optional<ChartLineStyle> borderLineStyle_ = ChartLineStyle{};
    double cornerRadius_ = 0;
    ChartTextStyle textStyle_;
};

using ChartLegendPtr = std::shared_ptr<ChartLegend>;
