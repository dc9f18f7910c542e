/*
 * Works out where an axis has its line, ticks, grid lines, numbers and title, and draws them. The
 * labeling policy yields ticks for the drawn range, and drawnTicks then thins them until their
 * numbers stand apart. Grid lines and ticks both come from drawnTicks, so they line up as long as
 * the axis, plot space and plot area are unchanged between the two draw calls. Labels are placed
 * off the axis line, and the title is placed last because its distance depends on how far they
 * reach. Nothing is cached: each call computes its ticks and layout anew from the settings.
 */
#include "platform/chart/ChartXYAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/chart/ChartXYPlotSpace.h"

namespace {

// A round interval (1, 2 or 5 times a power of ten) giving about `count` intervals over
// the length.
double niceInterval(double length, int count) {
    // A length of 37 with a count of 5 gives a raw step of 7.4, which rounds to 10 and so to about
    // four intervals. The absolute value lets a range of negative length work too.
    double raw = std::fabs(length) / std::max(count, 1);
    // The 0 returned here means no interval; ticksAtInterval answers it with no ticks.
    if (!(raw > 0) || !std::isfinite(raw)) return 0;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double fraction = raw / magnitude;
    double nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
    return nice * magnitude;
}

// Multiples of the interval inside the range, with `minorPerInterval` minor ticks between.
ChartXYAxis::Ticks ticksAtInterval(const ChartPlotRange& range, double interval, int minorPerInterval) {
    ChartXYAxis::Ticks ticks;
    double low = range.minLimit(), high = range.maxLimit();
    if (!(interval > 0) || !std::isfinite(low) || !std::isfinite(high)) return ticks;
    // The small tolerance keeps ticks that lie on the range's ends. In floating point 0.3 / 0.1
    // comes out just below 3, and a bare floor would lose the tick at 0.3.
    double first = std::ceil(low / interval - 1e-9);
    double last = std::floor(high / interval + 1e-9);
    // Too many ticks give none at all rather than a cut-off list, and the count is checked before
    // the loop so a huge range costs nothing.
    if (last - first + 1 > double(ChartXYAxis::kMaximumTicks)) return ticks;
    // Four minor ticks in an interval of 10 stand 2 apart, at 2, 4, 6 and 8.
    double minorStep = minorPerInterval > 0 ? interval / (minorPerInterval + 1) : 0;
    // Starts one interval before the first major tick to catch the minor ticks ahead of it. For a
    // range of 0.5 to 3 at interval 1 with one minor tick, k = 0 adds no major tick but gives the
    // minor one at 0.5.
    for (double k = first - 1; k <= last; ++k) {
        double major = k * interval;
        if (k >= first) ticks.major.push_back(std::fabs(major) < interval * 1e-9 ? 0 : major);
        for (int m = 1; minorStep > 0 && m <= minorPerInterval; ++m) {
            double minor = major + m * minorStep;
            if (minor >= low && minor <= high && ticks.minor.size() < ChartXYAxis::kMaximumTicks) ticks.minor.push_back(minor);
        }
    }
    return ticks;
}

// The round step after this one: 1, 2, 5, 10, 20, 50 and so on, times the same power of ten.
double nextRoundStep(double step) {
    // The mantissa is a computed value near 1, 2 or 5, so it is compared with wide bounds. Only 2
    // needs the factor 2.5 to reach 5; 1 and 5 are doubled.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    return step * (mantissa > 1.5 && mantissa < 3.5 ? 2.5 : 2);
}

}  // namespace

std::string ChartXYAxis::formatNumber(double value, int maximumFractionDigits) {
    if (!std::isfinite(value)) return "";
    int digits = std::clamp(maximumFractionDigits, 0, 15);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    std::string s = text;
    // Zeros are stripped only behind a decimal point, so 2.50 becomes 2.5 and 3.00 becomes 3,
    // while 100 printed without fraction digits stays 100.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative value can round to zero and keep its sign: -0.04 with one digit prints as
    // -0.0 and is stripped to -0.
    if (s == "-0") s = "0";
    return s;
}

ChartXYAxis::Ticks ChartXYAxis::ticksForRange(const ChartPlotRange& range) const {
    Ticks ticks;
    if (!std::isfinite(range.location) || !std::isfinite(range.length) || range.length == 0) return ticks;
    // Locations given by the caller are filtered by the range but neither spaced out nor limited
    // in number. The sets hand them over in ascending order without duplicates.
    if (labelingPolicy_ == ChartAxisLabelingPolicy::LocationsProvided) {
        for (double v : majorTickLocations_)
            if (range.contains(v)) ticks.major.push_back(v);
        for (double v : minorTickLocations_)
            if (range.contains(v)) ticks.minor.push_back(v);
        return ticks;
    }
    return ticksAtInterval(range, majorInterval(range), minorTicksPerInterval_);
}

// At an interval of 1, a range of length 50000 would need more than kMaximumTicks ticks, so it
// gets none here and majorInterval picks a round interval instead.
std::optional<double> ChartXYAxis::fixedInterval(const ChartPlotRange& range) const {
    // An interval of 0 (or one too fine to draw) is left to the automatic choice.
    if (labelingPolicy_ == ChartAxisLabelingPolicy::FixedInterval && majorIntervalLength_ > 0 &&
        std::fabs(range.length) / majorIntervalLength_ <= double(kMaximumTicks))
        return majorIntervalLength_;
    return std::nullopt;
}

double ChartXYAxis::majorInterval(const ChartPlotRange& range) const {
    if (auto fixed = fixedInterval(range)) return *fixed;
    return niceInterval(range.length, preferredNumberOfMajorTicks_ > 0 ? preferredNumberOfMajorTicks_ : 5);
}

ChartXYAxis::Ticks ChartXYAxis::drawnTicks(const ChartXYPlotSpace& space, CGRect plotArea) const {
    const ChartPlotRange range = drawnRange(space);
    Ticks ticks = ticksForRange(range);
    // Without numbers nothing can collide, so the ticks stay as asked. Past this line there are at
    // least two major ticks, which means the interval is positive and its logarithm below is
    // defined.
    if (labelingPolicy_ == ChartAxisLabelingPolicy::LocationsProvided || !labelFormatter_ || ticks.major.size() < 2) return ticks;
    // A fixed interval widens to whole multiples of itself, an automatic one to rounder
    // numbers, until the numbers stand apart.
    const std::optional<double> fixed = fixedInterval(range);
    const double interval = majorInterval(range);
    // The step counts in this unit. A fixed interval of 3 is its own unit and widens to 6, 15 and
    // 30; an automatic interval of 5 has unit 1 and widens to 10, 20 and 50.
    const double unit = fixed ? *fixed : std::pow(10.0, std::floor(std::log10(interval)));
    double step = interval / unit;
    // Each round widens the step and so thins the ticks; the loop ends at the latest when one
    // major tick or none is left.
    while (ticks.major.size() > 1 && numbersMeet(ticks.major, space, plotArea)) {
        step = nextRoundStep(step);
        ticks = ticksAtInterval(range, unit * step, minorTicksPerInterval_);
    }
    return ticks;
}

ChartPlotRange ChartXYAxis::drawnRange(const ChartXYPlotSpace& space) const {
    if (visibleRange_) return *visibleRange_;
    return space.plotRangeForCoordinate(coordinate_);
}

double ChartXYAxis::linePosition(const ChartXYPlotSpace& space, CGRect plotArea) const {
    // An offset from the plot-area edge wins over the crossing value, and the line then stays put
    // when the plot space changes. With the bottom edge at 300 and an offset of 20, an x axis lies
    // at y = 280.
    if (constraints_.lowerOffset) {
        return coordinate_ == ChartCoordinate::X ? CGRectGetMaxY(plotArea) - *constraints_.lowerOffset
                                                 : CGRectGetMinX(plotArea) + *constraints_.lowerOffset;
    }
    ChartCoordinate other = coordinate_ == ChartCoordinate::X ? ChartCoordinate::Y : ChartCoordinate::X;
    return space.viewCoordinateForPlotValue(orthogonalPosition_, other);
}

CGPoint ChartXYAxis::pointAt(double value, double line, const ChartXYPlotSpace& space, CGRect) const {
    double along = space.viewCoordinateForPlotValue(value, coordinate_);
    return coordinate_ == ChartCoordinate::X ? CGPoint{along, line} : CGPoint{line, along};
}

void ChartXYAxis::drawGridLinesInContext(CGContext& context, const ChartXYPlotSpace& space, CGRect plotArea) const {
    // Leaves before drawnTicks, which may lay out every number several times.
    if (!majorGridLineStyle_ && !minorGridLineStyle_) return;
    Ticks ticks = drawnTicks(space, plotArea);
    ChartCoordinate other = coordinate_ == ChartCoordinate::X ? ChartCoordinate::Y : ChartCoordinate::X;
    double from, to;
    // The grid lines range is in values of the other coordinate, since a grid line runs across its
    // own axis.
    if (gridLinesRange_) {
        from = space.viewCoordinateForPlotValue(gridLinesRange_->location, other);
        to = space.viewCoordinateForPlotValue(gridLinesRange_->end(), other);
    } else if (coordinate_ == ChartCoordinate::X) {
        from = CGRectGetMinY(plotArea);
        to = CGRectGetMaxY(plotArea);
    } else {
        from = CGRectGetMinX(plotArea);
        to = CGRectGetMaxX(plotArea);
    }
    // Puts all lines of one kind into a single path, so the style is set and the path stroked
    // once.
    auto stroke = [&](const std::vector<double>& values, const ChartLineStyle& style) {
        context.beginPath();
        for (double v : values) {
            double at = space.viewCoordinateForPlotValue(v, coordinate_);
            if (coordinate_ == ChartCoordinate::X) {
                context.moveTo(at, from);
                context.lineTo(at, to);
            } else {
                context.moveTo(from, at);
                context.lineTo(to, at);
            }
        }
        style.setLineStyleInContext(context);
        context.strokePath();
    };
    // Minor lines go first so that major ones are painted over them.
    if (minorGridLineStyle_) stroke(ticks.minor, *minorGridLineStyle_);
    if (majorGridLineStyle_) stroke(ticks.major, *majorGridLineStyle_);
}

void ChartXYAxis::drawInContext(CGContext& context, const ChartXYPlotSpace& space, CGRect plotArea) const {
    ChartPlotRange range = drawnRange(space);
    double line = linePosition(space, plotArea);
    bool isX = coordinate_ == ChartCoordinate::X;
    if (axisLineStyle_) {
        CGPoint a = pointAt(range.location, line, space, plotArea), b = pointAt(range.end(), line, space, plotArea);
        context.beginPath();
        context.moveTo(a.x, a.y);
        context.lineTo(b.x, b.y);
        axisLineStyle_->setLineStyleInContext(context);
        context.strokePath();
    }
    // The thinned ticks are worked out once here and shared by tick marks and numbers, which keeps
    // each number on a drawn tick.
    Ticks ticks = drawnTicks(space, plotArea);
    // Ticks point away from the plot: down from an x axis, left from a y axis.
    auto drawTicks = [&](const std::vector<double>& values, const ChartLineStyle& style, double length) {
        context.beginPath();
        for (double v : values) {
            CGPoint p = pointAt(v, line, space, plotArea);
            context.moveTo(p.x, p.y);
            if (isX) context.lineTo(p.x, p.y + length);
            else context.lineTo(p.x - length, p.y);
        }
        style.setLineStyleInContext(context);
        context.strokePath();
    };
    if (minorTickLineStyle_) drawTicks(ticks.minor, *minorTickLineStyle_, minorTickLength_);
    if (majorTickLineStyle_) drawTicks(ticks.major, *majorTickLineStyle_, majorTickLength_);

    // Numbered on the ticks just drawn: working out which to draw measures every number.
    std::vector<PlacedText> labels = tickLabelPlacements(space, plotArea, ticks);
    for (const PlacedText& label : labels) label.layer->drawAtPoint(context, label.center, {0.5, 0.5}, label.rotation);
    if (auto title = titleBeyond(labels, space, plotArea))
        title->layer->drawAtPoint(context, title->center, {0.5, 0.5}, title->rotation);
}

ChartXYAxis::PlacedText ChartXYAxis::placedLabel(ChartTextLayerPtr layer, double value, double offset, double rotation,
                                                 const ChartXYPlotSpace& space, CGRect plotArea) const {
    // The label's turned box just off the axis line, at the offset: below an x axis, left of a y axis.
    const CGPoint p = pointAt(value, linePosition(space, plotArea), space, plotArea);
    // Uses the size of the turned box, so the offset is clear space at any rotation. Below an x
    // axis, an offset of 2 and a box 14 high put the centre 9 under the line.
    const CGSize box = layer->rotatedSize(rotation);
    const CGPoint center = coordinate_ == ChartCoordinate::X ? CGPoint{p.x, p.y + offset + box.height / 2}
                                                              : CGPoint{p.x - offset - box.width / 2, p.y};
    return {std::move(layer), center, rotation};
}

ChartXYAxis::PlacedText ChartXYAxis::placedNumber(double value, const ChartXYPlotSpace& space, CGRect plotArea) const {
    return placedLabel(ChartTextLayer::make(formatNumber(value, labelFormatter_.value_or(0)), labelTextStyle_), value, labelOffset_,
                       labelRotation_, space, plotArea);
}

bool ChartXYAxis::numbersMeet(const std::vector<double>& values, const ChartXYPlotSpace& space, CGRect plotArea) const {
    // The values run along the axis in order: each label is held against those before it
    // that are near enough to meet it, and the first meeting ends the search.
    std::vector<PlacedText> placed;
    std::vector<double> along, reach;
    double widest = 0;
    for (double value : values) {
        PlacedText label = placedNumber(value, space, plotArea);
        const CGSize size = label.layer->sizeThatFits();
        // Half the diagonal is the radius of a circle round the label's centre that holds the box
        // at any rotation.
        const double own = std::hypot(size.width, size.height) / 2;
        const double at = space.viewCoordinateForPlotValue(value, coordinate_);
        for (std::size_t i = placed.size(); i-- > 0;) {
            // No label placed so far reaches further than widest, and those still to come in this
            // backward search lie no nearer, so the search can stop.
            if (std::fabs(at - along[i]) > own + widest + kLabelGap) break;
            // A cheap distance check before the exact box test. With radii of 15 and 12 and the
            // gap of 4, labels more than 31 apart along the axis cannot meet.
            if (std::fabs(at - along[i]) <= own + reach[i] + kLabelGap &&
                ChartTextLayer::boxesMeet(placed[i].corners(), label.corners(), kLabelGap))
                return true;
        }
        widest = std::max(widest, own);
        placed.push_back(std::move(label));
        along.push_back(at);
        reach.push_back(own);
    }
    return false;
}

std::vector<ChartXYAxis::PlacedText> ChartXYAxis::tickLabelPlacements(const ChartXYPlotSpace& space, CGRect plotArea) const {
    const bool numbered = labelingPolicy_ != ChartAxisLabelingPolicy::LocationsProvided && labelFormatter_;
    // Provided labels do not use the drawn ticks, so the costly thinning is skipped for them and
    // an empty set is passed.
    return tickLabelPlacements(space, plotArea, numbered ? drawnTicks(space, plotArea) : Ticks{});
}

std::vector<ChartXYAxis::PlacedText> ChartXYAxis::tickLabelPlacements(const ChartXYPlotSpace& space, CGRect plotArea,
                                                                      const Ticks& drawn) const {
    std::vector<PlacedText> placed;
    if (labelingPolicy_ == ChartAxisLabelingPolicy::LocationsProvided) {
        const ChartPlotRange range = drawnRange(space);
        // Labels follow their own tick locations, not majorTickLocations_, so a label can stand
        // where no tick is drawn. The axis's label offset is added to each label's own.
        for (const ChartAxisLabel& label : axisLabels_)
            if (range.contains(label.tickLocation()))
                placed.push_back(placedLabel(label.contentLayer(), label.tickLocation(), label.offset() + labelOffset_, label.rotation(),
                                             space, plotArea));
    } else if (labelFormatter_) {
        for (double v : drawn.major) placed.push_back(placedNumber(v, space, plotArea));
    }
    return placed;
}

std::optional<ChartXYAxis::PlacedText> ChartXYAxis::titlePlacement(const ChartXYPlotSpace& space, CGRect plotArea) const {
    // Lays the labels out again to learn their reach, whereas drawInContext passes on those it has
    // already placed.
    return titleBeyond(tickLabelPlacements(space, plotArea), space, plotArea);
}

std::optional<ChartXYAxis::PlacedText> ChartXYAxis::titleBeyond(const std::vector<PlacedText>& labels,
                                                                const ChartXYPlotSpace& space, CGRect plotArea) const {
    if (title_.empty()) return std::nullopt;
    const double gap = 2;
    ChartPlotRange range = drawnRange(space);
    double line = linePosition(space, plotArea);
    bool isX = coordinate_ == ChartCoordinate::X;
    // How far the labels reach from the line, on the title's side.
    double reach = 0;
    // Reach starts at 0, so labels lying wholly on the plot's side of the line do not pull the
    // title inwards.
    for (const PlacedText& label : labels) {
        CGRect frame = label.frame();
        reach = std::max(reach, isX ? CGRectGetMaxY(frame) - line : line - CGRectGetMinX(frame));
    }
    PlacedText title{ChartTextLayer::make(title_, titleTextStyle_), {}, isX ? 0 : M_PI / 2};
    // Across the line the title is as deep as its text is high, turned or not.
    double halfDepth = title.layer->sizeThatFits().height / 2;
    // The title offset is a minimum, measured to the title's centre. With an offset of 30, a reach
    // of 40 and a half depth of 7, the title goes to 40 + 2 + 7 = 49.
    double distance = labels.empty() ? titleOffset_ : std::max(titleOffset_, reach + gap + halfDepth);
    // Takes the middle on screen rather than the middle value, so the title is centred on the
    // drawn line however the plot space maps values.
    double mid = (space.viewCoordinateForPlotValue(range.location, coordinate_) +
                  space.viewCoordinateForPlotValue(range.end(), coordinate_)) / 2;
    title.center = isX ? CGPoint{mid, line + distance} : CGPoint{line - distance, mid};
    return title;
}
