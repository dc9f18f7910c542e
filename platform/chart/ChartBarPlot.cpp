#include "platform/chart/ChartBarPlot.h"

#include <algorithm>
#include <cmath>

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

ChartPlotRange ChartBarPlot::yRangeHoldingLabels(ChartPlotRange range, double height) {
    double length = range.length;
    for (std::size_t i = 0, n = numberOfRecords(); i < n; ++i) {
        double rise = cachedNumber(1, i) - range.location;
        ChartTextLayerPtr label = cachedDataLabel(i);
        if (!label || !(rise > 0) || !std::isfinite(rise)) continue;
        // The label's box stands on the tip at the offset: tip + box within the height.
        double room = labelOffset() + label->rotatedSize(labelRotation()).height;
        if (room < height) length = std::max(length, rise * height / (height - room));
    }
    return {range.location, length};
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
    double scale = std::clamp(presentationValue("transform.scale.y", 1), 0.0, 1.0);
    double base = space.viewCoordinateForPlotValue(baseValue_, ChartCoordinate::Y);
    for (std::size_t i = 0, n = numberOfRecords(); i < n; ++i) {
        auto full = barRect(i, space);
        if (!full || !cachedDataLabel(i)) continue;
        bool up = cachedNumber(1, i) >= baseValue_;
        double tipY = up ? full->origin.y : full->origin.y + full->size.height;
        tipY = base + (tipY - base) * scale;
        // The turned label's box just beyond the tip, at the offset.
        double r = labelRotation();
        double half = cachedDataLabel(i)->rotatedSize(r).height / 2;
        CGPoint at{CGRectGetMidX(*full), up ? tipY - labelOffset() - half : tipY + labelOffset() + half};
        CGPoint anchor{0.5, 0.5};
        drawDataLabel(context, i, at, anchor, r);
    }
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
