#include "platform/chart/ChartBarPlot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/chart/ChartXYGraph.h"
#include "platform/chart/ChartXYPlotSpace.h"

std::optional<ChartPlotRange> ChartBarPlot::plotRangeEnclosingBars() {
    auto locations = ChartPlot::plotRangeForCoordinate(ChartCoordinate::X);
    if (!locations) return std::nullopt;
    return ChartPlotRange{locations->minLimit() - barWidth_ / 2, locations->maxLimit() - locations->minLimit() + barWidth_};
}

std::optional<ChartPlotRange> ChartBarPlot::plotRangeForCoordinate(ChartCoordinate coordinate) {
    if (coordinate == ChartCoordinate::X) return plotRangeEnclosingBars();
    auto tips = ChartPlot::plotRangeForCoordinate(ChartCoordinate::Y);
    if (!tips) return std::nullopt;
    tips->unionPlotRange({baseValue_, 0});
    return tips;
}

ChartPlotRange ChartBarPlot::yRangeHoldingLabels(ChartPlotRange range, const ChartXYPlotSpace& space) {
    const double given = range.length;
    ChartXYPlotSpace probe = space;
    probe.setDelegate({});
    const CGRect area = probe.plotAreaBounds();
    if (!(area.size.height > 0)) return range;
    // Longer ranges shorten the bars and so the lifts over them: a few rounds settle it.
    for (int round = 0; round < 8; ++round) {
        probe.setYRange(range);
        double length = range.length;
        for (std::size_t i = 0, n = numberOfRecords(); i < n; ++i) {
            const std::optional<CGPoint> center = labelCenter(i, probe);
            if (!center) continue;
            const CGRect frame = cachedDataLabel(i)->frameAtPoint(*center, {0.5, 0.5}, labelRotation());
            // How far above the area the label reaches, and how high the bar stands in it.
            const double over = CGRectGetMinY(area) - CGRectGetMinY(frame);
            const double rise = CGRectGetMaxY(area) - probe.viewCoordinateForPlotValue(cachedNumber(1, i), ChartCoordinate::Y);
            // The bar shrinks with a longer range, its label keeps its size: by rise / (rise -
            // over) the label's top comes down to the area's.
            if (over > 1e-6 && rise > over) length = std::max(length, range.length * rise / (rise - over));
        }
        if (!(length > range.length + 1e-9) || !std::isfinite(length)) break;
        // Labels that cannot stand in four times the values' room go over the top instead.
        range.length = std::min(length, given * 4);
    }
    return range;
}

std::optional<CGPoint> ChartBarPlot::labelCenter(std::size_t index, const ChartXYPlotSpace& space, double scale) {
    const std::optional<CGRect> full = barRect(index, space);
    const ChartTextLayerPtr label = cachedDataLabel(index);
    if (!full || !label) return std::nullopt;
    const double base = space.viewCoordinateForPlotValue(baseValue_, ChartCoordinate::Y);
    auto grown = [&](CGRect bar) {
        bar.origin.y = base + (bar.origin.y - base) * scale;
        bar.size.height *= scale;
        return bar;
    };
    const CGRect bar = grown(*full);
    const bool up = cachedNumber(1, index) >= baseValue_;
    const double rotation = labelRotation();
    const CGSize box = label->rotatedSize(rotation);
    // The box centred over the bar, just beyond its tip.
    const CGPoint placed{CGRectGetMidX(bar), up ? CGRectGetMinY(bar) - labelOffset() - box.height / 2
                                                : CGRectGetMaxY(bar) + labelOffset() + box.height / 2};
    // How far it must go from the base for its turned outline to clear every other bar, with
    // its centre at x: moving away from the base only takes it further from them.
    constexpr double kGap = 2;
    std::vector<CGRect> others;
    for (std::size_t other = 0, n = numberOfRecords(); other < n; ++other)
        if (other != index)
            if (const std::optional<CGRect> otherBar = barRect(other, space)) others.push_back(grown(*otherBar));
    auto liftAt = [&](double x) {
        const std::array<CGPoint, 4> corners = label->cornersAtPoint({x, placed.y}, {0.5, 0.5}, rotation);
        double lift = 0;
        for (const CGRect& other : others) {
            if (up) {
                const std::optional<double> lowest = ChartTextLayer::lowestBetween(corners, CGRectGetMinX(other), CGRectGetMaxX(other));
                if (lowest && *lowest > CGRectGetMinY(other) - kGap) lift = std::max(lift, *lowest - CGRectGetMinY(other) + kGap);
            } else {
                const std::optional<double> highest = ChartTextLayer::highestBetween(corners, CGRectGetMinX(other), CGRectGetMaxX(other));
                if (highest && *highest < CGRectGetMaxY(other) + kGap) lift = std::max(lift, CGRectGetMaxY(other) + kGap - *highest);
            }
        }
        return lift;
    };
    // Sideways: inside the plot-area frame, which a long turned label would pass, and right of
    // the plot area's left edge, where the y axis's labels and title stand; and by up to half
    // the bar's width where that spares the label a climb (a corner over a neighbour).
    double left = -INFINITY, right = INFINITY;
    if (const ChartXYGraph* owner = graph()) {
        const CGRect inside = owner->plotAreaFrameRect();
        const CGRect area = space.plotAreaBounds();
        left = (area.size.width > 0 ? std::max(CGRectGetMinX(inside), CGRectGetMinX(area)) : CGRectGetMinX(inside)) + box.width / 2;
        right = std::max(left, CGRectGetMaxX(inside) - box.width / 2);
    }
    double x = std::clamp(placed.x, left, right), lift = liftAt(x);
    const double from = x;
    for (double move = 1; move <= bar.size.width / 2 && lift > 0; move += 1)
        for (double candidate : {from - move, from + move}) {
            if (candidate < left || candidate > right) continue;
            const double needed = liftAt(candidate);
            if (needed < lift - 0.5) {
                lift = needed;
                x = candidate;
            }
        }
    return CGPoint{x, placed.y + (up ? -lift : lift)};
}

std::optional<CGRect> ChartBarPlot::barRect(std::size_t index, const ChartXYPlotSpace& space) {
    double location = cachedNumber(0, index), tip = cachedNumber(1, index);
    if (!std::isfinite(location) || !std::isfinite(tip)) return std::nullopt;
    double x0 = space.viewCoordinateForPlotValue(location - barWidth_ / 2, ChartCoordinate::X);
    double x1 = space.viewCoordinateForPlotValue(location + barWidth_ / 2, ChartCoordinate::X);
    double y0 = space.viewCoordinateForPlotValue(baseValue_, ChartCoordinate::Y);
    double y1 = space.viewCoordinateForPlotValue(tip, ChartCoordinate::Y);
    return CGRectStandardize({{x0, y0}, {x1 - x0, y1 - y0}});
}

void ChartBarPlot::addBarPath(CGContext& context, CGRect r, bool tipUp) const {
    double radius = std::min({barCornerRadius_, r.size.width / 2, r.size.height / 2});
    double top = r.origin.y, bottom = r.origin.y + r.size.height, left = r.origin.x, right = left + r.size.width;
    context.beginPath();
    // Rounded at the tip only.
    if (tipUp) {
        context.moveTo(left, bottom);
        context.lineTo(left, top + radius);
        context.addArc(left + radius, top + radius, radius, M_PI, 1.5 * M_PI);
        context.addArc(right - radius, top + radius, radius, 1.5 * M_PI, 2 * M_PI);
        context.lineTo(right, bottom);
    } else {
        context.moveTo(left, top);
        context.lineTo(left, bottom - radius);
        context.addArc(left + radius, bottom - radius, radius, M_PI, 0.5 * M_PI, true);
        context.addArc(right - radius, bottom - radius, radius, 0.5 * M_PI, 0, true);
        context.lineTo(right, top);
    }
    context.closePath();
}

void ChartBarPlot::drawInContext(CGContext& context, const ChartXYPlotSpace& space) {
    if (isHidden()) return;
    double scale = std::clamp(presentationValue("transform.scale.y", 1), 0.0, 1.0);
    double base = space.viewCoordinateForPlotValue(baseValue_, ChartCoordinate::Y);
    std::size_t n = numberOfRecords();
    for (std::size_t i = 0; i < n; ++i) {
        auto full = barRect(i, space);
        if (!full) continue;
        // Grown from the base line.
        CGRect r = *full;
        r.origin.y = base + (r.origin.y - base) * scale;
        r.size.height *= scale;
        bool tipUp = cachedNumber(1, i) >= baseValue_;
        const std::optional<ChartFill>& fill = i < barFills_.size() && barFills_[i] ? barFills_[i] : fill_;
        if (fill) {
            addBarPath(context, r, tipUp);
            fill->fillPathInContext(context, r);
        }
        if (lineStyle_ && r.size.height > 0) {
            addBarPath(context, r, tipUp);
            lineStyle_->setLineStyleInContext(context);
            context.strokePath();
        }
    }
}

void ChartBarPlot::didLoadData(ChartPlotDataSource* source, std::size_t count) {
    barFills_.assign(count, std::nullopt);
    if (source)
        for (std::size_t i = 0; i < count; ++i) barFills_[i] = source->barFillForBarPlot(*this, i);
}

void ChartBarPlot::drawLabelsInContext(CGContext& context, const ChartXYPlotSpace& space) {
    beginDrawingLabels();
    if (isHidden()) return;
    const double scale = std::clamp(presentationValue("transform.scale.y", 1), 0.0, 1.0);
    for (std::size_t i = 0, n = numberOfRecords(); i < n; ++i)
        if (const std::optional<CGPoint> center = labelCenter(i, space, scale))
            drawDataLabel(context, i, *center, {0.5, 0.5}, labelRotation());
}

bool ChartBarPlot::handleTapOnParts(CGPoint point, const ChartXYPlotSpace& space) {
    auto d = delegate();
    if (!d) return false;
    for (std::size_t i = numberOfRecords(); i-- > 0;) {
        auto r = barRect(i, space);
        if (r && CGRectContainsPoint(CGRectInset(*r, 0, r->size.height > 0 ? 0 : -2), point))
            return d->barPlotBarWasSelectedAtRecordIndex(*this, i);
    }
    return false;
}
