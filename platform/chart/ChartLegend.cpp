/*
 * Collects the entries of the graph's pies, measures them and draws them in a grid filled row by
 * row. Callers fetch the entries once and hand the same list to sizeForEntries and drawInContext.
 * Both work out the column widths and the row height separately, so a change to one must be made
 * in the other or the text no longer fits its box. The divisions by columns_ rely on its setter
 * keeping it at 1 or more.
 */
#include "platform/chart/ChartLegend.h"

#include <algorithm>

#include "platform/chart/ChartXYGraph.h"

namespace {
const double kPadding = 6;
const double kSwatchGap = 5;
const double kColumnGap = 10;
const double kRowGap = 3;
}  // namespace

std::shared_ptr<ChartLegend> ChartLegend::legendWithGraph(ChartXYGraph& graph) { return std::make_shared<ChartLegend>(); }

std::vector<ChartPieChart::LegendEntry> ChartLegend::entries(ChartXYGraph& graph) const {
    std::vector<ChartPieChart::LegendEntry> all;
    // Plots that are not pies add nothing; the pies' entries follow in plot order.
    for (const auto& plot : graph.allPlots())
        if (auto pie = std::dynamic_pointer_cast<ChartPieChart>(plot)) {
            auto more = pie->legendEntries();
            all.insert(all.end(), more.begin(), more.end());
        }
    return all;
}

CGSize ChartLegend::sizeForEntries(const std::vector<ChartPieChart::LegendEntry>& entries) const {
    if (entries.empty()) return {0, 0};
    TextStyle style = textStyle_.layoutStyle();
    double swatch = TextLayout::lineHeight(style.font);
    // Rounded up, so a part-filled last row counts: 5 entries in 2 columns give (5 + 1) / 2 = 3
    // rows.
    std::size_t rows = (entries.size() + std::size_t(columns_) - 1) / std::size_t(columns_);
    std::vector<double> widths(std::size_t(columns_), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        double w = swatch + kSwatchGap + TextLayout::size(entries[i].title, style).width;
        // Entry i sits in column i modulo the column count, so with 2 columns entries 0, 2 and 4
        // share the first; a column is as wide as its widest entry.
        widths[i % std::size_t(columns_)] = std::max(widths[i % std::size_t(columns_)], w);
    }
    double width = 2 * kPadding;
    for (double w : widths) width += w;
    // Gaps count only between columns in use: 2 entries in 3 columns need one gap. The early
    // return for no entries keeps the subtraction from wrapping below zero.
    width += kColumnGap * double(std::min<std::size_t>(std::size_t(columns_), entries.size()) - 1);
    // With 3 rows of line height 15 the height is 12 + 45 + 6 = 63.
    return {width, 2 * kPadding + double(rows) * swatch + double(rows - 1) * kRowGap};
}

void ChartLegend::drawInContext(CGContext& context, CGPoint origin,
                                const std::vector<ChartPieChart::LegendEntry>& entries) const {
    CGSize size = sizeForEntries(entries);
    if (size.width <= 0) return;
    CGRect box{origin, size};
    if (fill_) {
        context.beginPath();
        context.addRoundedRect(box, cornerRadius_);
        fill_->fillPathInContext(context, box);
    }
    if (borderLineStyle_) {
        // Filling used up the path, so the border needs its own.
        context.beginPath();
        context.addRoundedRect(box, cornerRadius_);
        borderLineStyle_->setLineStyleInContext(context);
        context.strokePath();
    }
    TextStyle style = textStyle_.layoutStyle();
    double swatch = TextLayout::lineHeight(style.font);
    std::vector<double> widths(std::size_t(columns_), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        double w = swatch + kSwatchGap + TextLayout::size(entries[i].title, style).width;
        widths[i % std::size_t(columns_)] = std::max(widths[i % std::size_t(columns_)], w);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t column = i % std::size_t(columns_), row = i / std::size_t(columns_);
        double x = origin.x + kPadding;
        for (std::size_t c = 0; c < column; ++c) x += widths[c] + kColumnGap;
        double y = origin.y + kPadding + double(row) * (swatch + kRowGap);
        // The swatch is drawn 1 unit inside its line-high square on every side, so swatches in
        // neighbouring rows stay apart.
        CGRect swatchRect{{x + 1, y + 1}, {swatch - 2, swatch - 2}};
        entries[i].fill.fillRect(context, swatchRect);
        TextLayout::draw(context, entries[i].title, {{x + swatch + kSwatchGap, y}, {widths[column], swatch}}, style);
    }
}
