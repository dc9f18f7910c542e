/*
 * Turns the records' values into slices and uses that same geometry for drawing, label placement
 * and hit testing, so the three agree. slices() gives one entry per record, even for values that
 * count as 0, so an index into it is also a record index. Angles are radians, counter-clockwise
 * from the x axis, while screen y points down, which is why signs flip wherever the two meet.
 * Labels are placed in order of slice size and dropped where they don't fit. Slice fills are
 * fetched from the data source at load time, but offsets and legend titles are asked for when
 * needed.
 */
#include "platform/chart/ChartPieChart.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/ChartXYPlotSpace.h"

namespace {

// A value that counts towards the pie: finite and above 0.
double sliceValue(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

// The sine is subtracted because y points down: angle pi/2 lies straight above the centre. A
// negative radius lands on the opposite side.
CGPoint onCircle(CGPoint center, double radius, double angle) {
    return {center.x + radius * std::cos(angle), center.y - radius * std::sin(angle)};
}

// A text's turn, half round more where it would show the text upside down: the text then reads
// from left to right, or along its height where it stands on end.
double upright(double rotation) {
    // The small tolerance leaves text standing on end alone, where rounding can make the cosine
    // slightly negative. A turn of 3/4 pi becomes 7/4 pi here, and the next line brings it to
    // -pi/4.
    if (std::cos(rotation) < -1e-9) rotation += M_PI;
    return std::remainder(rotation, 2 * M_PI);
}

// Whether a turned box lies within the slice's angle, the gap clear of its two sides (drawn
// from the slice's centre out past the box). A slice that is the whole pie has no sides.
bool withinSlice(const std::array<CGPoint, 4>& box, CGPoint boxCenter, const ChartPieChart::Slice& slice, double gap) {
    if (slice.endAngle - slice.startAngle >= 2 * M_PI - 1e-9) return true;
    // atan2 answers between -pi and pi, but slice angles can lie outside that, so whole turns are
    // added or taken off until the angle falls in the turn that begins at startAngle.
    double angle = std::atan2(slice.center.y - boxCenter.y, boxCenter.x - slice.center.x);
    while (angle < slice.startAngle) angle += 2 * M_PI;
    while (angle >= slice.startAngle + 2 * M_PI) angle -= 2 * M_PI;
    if (angle > slice.endAngle) return false;
    double reach = slice.radius;
    // The sides are extended as far as the box's furthest corner, so a label outside the arc is
    // still held between them.
    for (const CGPoint& p : box) reach = std::max(reach, std::hypot(p.x - slice.center.x, p.y - slice.center.y));
    for (const double side : {slice.startAngle, slice.endAngle}) {
        const CGPoint end = onCircle(slice.center, reach + gap, side);
        // Each side is passed as a box of no width, which lets the box test serve for a line.
        if (ChartTextLayer::boxesMeet(box, {slice.center, end, end, slice.center}, gap)) return false;
    }
    return true;
}

}  // namespace

ChartColor ChartPieChart::defaultPieSliceColorForIndex(std::size_t index) {
    static const ChartColor palette[] = {
        {1.0, 0.0, 0.0, 1}, {0.0, 1.0, 0.0, 1}, {0.0, 0.0, 1.0, 1}, {1.0, 1.0, 0.0, 1}, {0.25, 0.5, 1.0, 1},
        {1.0, 0.0, 1.0, 1}, {0.5, 0.75, 0.75, 1}, {0.0, 1.0, 1.0, 1}, {0.5, 0.5, 0.5, 1}, {0.5, 1.0, 0.5, 1},
    };
    const std::size_t n = sizeof(palette) / sizeof(palette[0]);
    // Each round of the cycle a little darker, so neighbours never repeat exactly.
    double shade = 1.0 / (1.0 + double(index / n) * 0.5);
    // Index 13 is in the second round, so it takes colour 3 at shade 1 / 1.5, about two thirds as
    // bright.
    ChartColor c = palette[index % n];
    return {c.red * shade, c.green * shade, c.blue * shade, 1};
}

void ChartPieChart::didLoadData(ChartPlotDataSource* source, std::size_t count) {
    // Starting from empty entries drops the fills of the previous load; a record left empty gets
    // the palette colour in sliceFill.
    sliceFills_.assign(count, std::nullopt);
    if (source)
        for (std::size_t i = 0; i < count; ++i) sliceFills_[i] = source->sliceFillForPieChart(*this, i);
}

ChartFill ChartPieChart::sliceFill(std::size_t index) {
    // The count is not used here; the call comes first because sliceFills_ is filled when the data
    // loads.
    numberOfRecords();
    if (index < sliceFills_.size() && sliceFills_[index]) return *sliceFills_[index];
    return ChartFill::fillWithColor(defaultPieSliceColorForIndex(index));
}

CGPoint ChartPieChart::center(const ChartXYPlotSpace& space) const {
    CGRect area = space.plotAreaBounds();
    // The anchor is a fraction of the plot area: 0.5, 0.5 is its middle, and y counts from the top
    // edge.
    return {area.origin.x + centerAnchor_.x * area.size.width, area.origin.y + centerAnchor_.y * area.size.height};
}

bool ChartPieChart::hasSlices() {
    for (std::size_t i = 0, n = numberOfRecords(); i < n; ++i)
        if (sliceValue(cachedNumber(0, i)) > 0) return true;
    return false;
}

std::vector<ChartPieChart::Slice> ChartPieChart::slices(const ChartXYPlotSpace& space) {
    std::vector<Slice> result;
    std::size_t n = numberOfRecords();
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += sliceValue(cachedNumber(0, i));
    const CGPoint middle = center(space);
    double sign = direction_ == ChartPieDirection::CounterClockwise ? 1 : -1;
    double angle = presentationStartAngle();
    auto source = dataSource();
    for (std::size_t i = 0; i < n; ++i) {
        // Values 1 and 3 sweep pi/2 and 3/2 pi. If nothing counts, the sum is 0 and each sweep is
        // 0, which avoids dividing by it.
        double sweep = sum > 0 ? sliceValue(cachedNumber(0, i)) / sum * 2 * M_PI : 0;
        double a0 = angle, a1 = angle + sign * sweep;
        angle = a1;
        Slice slice;
        // Going clockwise, a1 is the smaller angle. Sorting the two means the drawing, label and
        // hit-test code can rely on startAngle <= endAngle in either direction.
        slice.startAngle = std::min(a0, a1);
        slice.endAngle = std::max(a0, a1);
        slice.radius = pieRadius_;
        double offset = 0;
        if (source)
            if (auto o = source->radialOffsetForPieChart(*this, i); o && std::isfinite(*o)) offset = *o;
        // The offset moves the slice's centre along its middle angle, pulling the slice out of the
        // pie; a negative one pushes it the other way.
        slice.center = onCircle(middle, offset, (slice.startAngle + slice.endAngle) / 2);
        result.push_back(slice);
    }
    return result;
}

void ChartPieChart::drawInContext(CGContext& context, const ChartXYPlotSpace& space) {
    if (isHidden()) return;
    std::vector<Slice> all = slices(space);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Slice& s = all[i];
        if (s.endAngle <= s.startAngle || s.radius <= 0) continue;
        context.beginPath();
        context.moveTo(s.center.x, s.center.y);
        // Counter-clockwise in data is counter-clockwise on screen: negated angles.
        context.addArc(s.center.x, s.center.y, s.radius, -s.startAngle, -s.endAngle, true);
        context.closePath();
        // The box surrounds the full circle, not just the slice, so a gradient spreads over the
        // whole pie's extent.
        CGRect box{{s.center.x - s.radius, s.center.y - s.radius}, {2 * s.radius, 2 * s.radius}};
        sliceFill(i).fillPathInContext(context, box);
        // Each painting step uses up the path, so the border and the overlay build the slice
        // again. The overlay comes last and also covers the inner half of the border.
        if (borderLineStyle_) {
            context.beginPath();
            context.moveTo(s.center.x, s.center.y);
            context.addArc(s.center.x, s.center.y, s.radius, -s.startAngle, -s.endAngle, true);
            context.closePath();
            borderLineStyle_->setLineStyleInContext(context);
            context.strokePath();
        }
        if (overlayFill_) {
            context.beginPath();
            context.moveTo(s.center.x, s.center.y);
            context.addArc(s.center.x, s.center.y, s.radius, -s.startAngle, -s.endAngle, true);
            context.closePath();
            overlayFill_->fillPathInContext(context, box);
        }
    }
}

void ChartPieChart::drawLabelsInContext(CGContext& context, const ChartXYPlotSpace& space) {
    beginDrawingLabels();
    // Cleared before the early returns, so a hidden or empty pie keeps no label boxes from an
    // earlier drawing.
    drawnLabels_.clear();
    if (isHidden()) return;
    if (!hasSlices()) {
        if (emptyPieLabel_) emptyPieLabel_->drawAtPoint(context, center(space), {0.5, 0.5}, 0);
        return;
    }
    for (const PlacedLabel& label : labelPlacements(space)) {
        // The placement holds the label's centre, hence the middle anchor; the corners stored next
        // are the ones tested for overlap.
        drawDataLabel(context, label.index, label.center, {0.5, 0.5}, label.rotation);
        drawnLabels_.push_back({label.index, label.corners()});
    }
}

std::vector<ChartPieChart::PlacedLabel> ChartPieChart::labelPlacements(const ChartXYPlotSpace& space) {
    std::vector<PlacedLabel> placed;
    if (isHidden() || !hasSlices()) return placed;
    const std::vector<Slice> all = slices(space);
    // A slice that is not drawn has nothing to label. The larger slices place theirs first.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].endAngle > all[i].startAngle && cachedDataLabel(i)) order.push_back(i);
    // Slices of equal sweep keep their record order, so the outcome doesn't vary between drawings.
    std::stable_sort(order.begin(), order.end(), [&all](std::size_t a, std::size_t b) {
        return all[a].endAngle - all[a].startAngle > all[b].endAngle - all[b].startAngle;
    });
    for (std::size_t i : order) {
        const Slice& s = all[i];
        const double mid = (s.startAngle + s.endAngle) / 2;
        const double rotation = upright(labelRotation() + (labelRotationRelativeToRadius_ ? mid : 0));
        auto at = [&](double out) { return PlacedLabel{i, cachedDataLabel(i), onCircle(s.center, out, mid), rotation}; };
        auto clear = [&](const PlacedLabel& label) {
            const auto corners = label.corners();
            // A place is clear when the label stays between its slice's sides and keeps the gap
            // from the labels already placed.
            if (!withinSlice(corners, label.center, s, kLabelGap)) return false;
            return std::none_of(placed.begin(), placed.end(), [&](const PlacedLabel& other) {
                return ChartTextLayer::boxesMeet(other.corners(), corners, kLabelGap);
            });
        };
        auto onPie = [&](const PlacedLabel& label) {
            for (const CGPoint& p : label.corners())
                if (std::hypot(p.x - s.center.x, p.y - s.center.y) > s.radius) return false;
            return true;
        };
        // Its own place, else a point further out at a time while it stays on the pie (a thin
        // slice widens outwards).
        const double from = s.radius + labelOffset();
        std::optional<PlacedLabel> chosen;
        if (PlacedLabel label = at(from); clear(label)) chosen = label;
        // With radius 100 and offset -30 the label starts at 70 and has up to 30 further tries, 71
        // to 100. A zero or positive offset leaves no tries beyond the first place.
        const double steps = std::isfinite(from) && std::isfinite(s.radius) ? std::ceil(s.radius - from) : 0;
        for (double step = 1; !chosen && step <= steps; ++step) {
            PlacedLabel label = at(from + step);
            // Only these further tries must stay on the pie; the label's own place may lie outside
            // it.
            if (!onPie(label)) break;
            if (clear(label)) chosen = label;
        }
        // A label with no clear place is left out, and later, smaller slices can use the room.
        if (chosen) placed.push_back(*chosen);
    }
    // Placement went by size; this puts the labels back in record order for drawing.
    std::sort(placed.begin(), placed.end(), [](const PlacedLabel& a, const PlacedLabel& b) { return a.index < b.index; });
    return placed;
}

std::optional<std::size_t> ChartPieChart::sliceIndexAtPoint(CGPoint point, const ChartXYPlotSpace& space) {
    std::vector<Slice> all = slices(space);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Slice& s = all[i];
        // Measured from the slice's own centre, so a pulled-out slice is hit where it is drawn; dy
        // is flipped to point up like the angles.
        double dx = point.x - s.center.x, dy = s.center.y - point.y;
        if (std::hypot(dx, dy) > s.radius || s.endAngle <= s.startAngle) continue;
        double angle = std::atan2(dy, dx);
        // Bring the angle into the slice's turn.
        while (angle < s.startAngle) angle += 2 * M_PI;
        while (angle >= s.startAngle + 2 * M_PI) angle -= 2 * M_PI;
        // Both sides are included, so a point on a shared side, or where offset slices overlap,
        // goes to the lower record index.
        if (angle <= s.endAngle) return i;
    }
    return std::nullopt;
}

bool ChartPieChart::handleTapOnParts(CGPoint point, const ChartXYPlotSpace& space) {
    auto d = delegate();
    if (!d) return false;
    auto index = sliceIndexAtPoint(point, space);
    // A hit is not enough: the delegate's answer decides whether the tap counts as handled.
    return index && d->pieChartSliceWasSelectedAtRecordIndex(*this, *index);
}

// Records without a title get no entry, so positions in the result can differ from record indexes;
// the swatch uses the same fill as the slice.
std::vector<ChartPieChart::LegendEntry> ChartPieChart::legendEntries() {
    std::vector<LegendEntry> entries;
    auto source = dataSource();
    if (!source) return entries;
    for (std::size_t i = 0, n = numberOfRecords(); i < n; ++i)
        if (auto title = source->legendTitleForPieChart(*this, i)) entries.push_back({*title, sliceFill(i)});
    return entries;
}
