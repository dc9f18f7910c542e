#pragma once

// Points at (field 0, field 1) joined by a data line, each marked by a plot symbol, with
// labels above them. A tap near a symbol selects it.

#include <optional>

#include "platform/chart/ChartLineStyle.h"
#include "platform/chart/ChartPlot.h"
#include "platform/chart/ChartPlotSymbol.h"

class ChartScatterPlot : public ChartPlot {
public:
    static std::shared_ptr<ChartScatterPlot> make() { return std::shared_ptr<ChartScatterPlot>(new ChartScatterPlot); }

    const std::optional<ChartLineStyle>& dataLineStyle() const { return dataLineStyle_; }
    void setDataLineStyle(std::optional<ChartLineStyle> style) { dataLineStyle_ = style; setNeedsDisplay(); }
    const std::optional<ChartPlotSymbol>& plotSymbol() const { return plotSymbol_; }
    void setPlotSymbol(std::optional<ChartPlotSymbol> symbol) { plotSymbol_ = std::move(symbol); setNeedsDisplay(); }
    // How far from a symbol's edge a tap still selects it.
    double plotSymbolMarginForHitDetection() const { return hitMargin_; }
    void setPlotSymbolMarginForHitDetection(double margin) { hitMargin_ = margin; }

    // The record whose symbol is nearest the point, within its size and the margin.
    std::optional<std::size_t> indexOfVisiblePointClosestToPoint(CGPoint point, const ChartXYPlotSpace& space);

    void drawInContext(CGContext& context, const ChartXYPlotSpace& space) override;
    void drawLabelsInContext(CGContext& context, const ChartXYPlotSpace& space) override;

protected:
    ChartScatterPlot() = default;
    bool handleTapOnParts(CGPoint point, const ChartXYPlotSpace& space) override;

private:
    // The points on screen of the records, and whether each has both numbers.
    void viewPoints(const ChartXYPlotSpace& space, std::vector<CGPoint>& points, std::vector<bool>& present);

    std::optional<ChartLineStyle> dataLineStyle_ = ChartLineStyle{};
    std::optional<ChartPlotSymbol> plotSymbol_;
    double hitMargin_ = 10;
};
