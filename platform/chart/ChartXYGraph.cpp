/*
 * Lays out a graph, draws it back to front into a context and passes pointing events on. Drawing,
 * pointing and the plot-area getter run layout() first, which finds the plot area and hands it to
 * the plot space, so that values map to points over the current rectangle. The image and the PDF
 * use the same drawing routine. Plots are held by shared pointers, and each points back at the
 * graph holding it; adding, removing and destroying keep that pointer right.
 */
#include "platform/chart/ChartXYGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/chart/ChartPDFData.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"

ChartXYGraphPtr ChartXYGraph::make(CGRect frame) { return ChartXYGraphPtr(new ChartXYGraph(frame)); }

ChartXYGraph::ChartXYGraph(CGRect frame)
    : bounds_{{0, 0}, frame.size},
      axisSet_(std::make_shared<ChartXYAxisSet>()),
      plotSpace_(std::make_shared<ChartXYPlotSpace>()) {
    titleTextStyle_.fontSize = 18;
}

ChartXYGraph::~ChartXYGraph() {
    // Plots are shared and may outlive the graph, so their pointers back to it must be cleared
    // here or they would dangle.
    for (const auto& plot : plots_) plot->graph_ = nullptr;
}

void ChartXYGraph::setBounds(CGRect bounds) {
    // Equal bounds ask for no redraw. The area needs no reset here, since layout() compares the
    // bounds' size with the one it last used.
    if (bounds == bounds_) return;
    bounds_ = bounds;
    setNeedsDisplay();
}

void ChartXYGraph::addPlot(const ChartPlotPtr& plot) {
    if (!plot || std::find(plots_.begin(), plots_.end(), plot) != plots_.end()) return;
    // A plot belongs to one graph at a time. This must come before graph_ is set below, because
    // removePlot clears it.
    if (plot->graph_ && plot->graph_ != this) plot->graph_->removePlot(plot);
    plots_.push_back(plot);
    plot->graph_ = this;
    setNeedsDisplay();
}

void ChartXYGraph::removePlot(const ChartPlotPtr& plot) {
    auto it = std::find(plots_.begin(), plots_.end(), plot);
    if (it == plots_.end()) return;
    (*it)->graph_ = nullptr;
    plots_.erase(it);
    setNeedsDisplay();
}

ChartPlotPtr ChartXYGraph::plotWithIdentifier(const std::string& identifier) const {
    // Searches in the order the plots were added, so the first of several with the same identifier
    // wins; no match gives null.
    for (const auto& plot : plots_)
        if (plot->identifier() == identifier) return plot;
    return nullptr;
}

void ChartXYGraph::applyTheme(const ChartThemePtr& theme) {
    if (theme) theme->applyThemeToGraph(*this);
    setNeedsDisplay();
}

void ChartXYGraph::reloadData() {
    for (const auto& plot : plots_) plot->reloadData();
    setNeedsDisplay();
}

void ChartXYGraph::setNeedsDisplay() {
    // Without a hosting view there is nothing to redraw, and the change shows at the next drawing.
    if (host_) host_->setNeedsDisplay();
}

// With the default paddings of 20, bounds of 320 by 200 give a frame at (20, 20) of 280 by 160.
CGRect ChartXYGraph::plotAreaFrameRect() const { return UIEdgeInsetsInsetRect(bounds_, padding_); }

CGRect ChartXYGraph::plotAreaRect() const {
    layout();
    return area_;
}

namespace {

// What the texts of an axis depend on besides the plot area.
void describeAxis(std::string& out, const ChartXYAxis& axis) {
    char text[160];
    // An axis without a label formatter writes -1 in its place.
    std::snprintf(text, sizeof text, "|%d %g %g %g %g %d %zu %d %g %g|", int(axis.labelingPolicy()), axis.labelRotation(),
                  axis.labelOffset(), axis.titleOffset(), axis.majorIntervalLength(), axis.labelFormatter().value_or(-1),
                  axis.axisLabels().size(), axis.preferredNumberOfMajorTicks(), axis.labelTextStyle().fontSize,
                  axis.titleTextStyle().fontSize);
    out += text;
    out += axis.title();
    if (axis.visibleRange()) {
        std::snprintf(text, sizeof text, "|%.17g %.17g", axis.visibleRange()->location, axis.visibleRange()->length);
        out += text;
    }
}

}  // namespace

// Measuring the axis texts is the costly part, so the inputs are written into a string and the
// area is worked out again just when that string differs. A new input that affects the area must
// be added to the string, or the old area would stay.
void ChartXYGraph::layout() const {
    const CGRect area = UIEdgeInsetsInsetRect(plotAreaFrameRect(), plotAreaFrame_.paddings());
    std::string from;
    char text[256];
    // Seventeen significant digits tell any two different doubles apart, so even a tiny drag of a
    // range counts as a change.
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g", area.origin.x, area.origin.y,
                  area.size.width, area.size.height, bounds_.size.width, bounds_.size.height, plotSpace_->xRange().location,
                  plotSpace_->xRange().length, plotSpace_->yRange().location, plotSpace_->yRange().length);
    from = text;
    if (axisSet_) {
        describeAxis(from, axisSet_->xAxis());
        describeAxis(from, axisSet_->yAxis());
    }
    // The stored string starts empty and the new one never is, so the first call lays out.
    if (from != laidOutFrom_) {
        laidOutFrom_ = std::move(from);
        area_ = areaHoldingAxisTexts(area);
    }
    // Set even when the stored area is kept, so that a rectangle given to the plot space from
    // elsewhere does not last.
    plotSpace_->setPlotAreaBounds(area_);
}

CGRect ChartXYGraph::areaHoldingAxisTexts(CGRect area) const {
    // The placements below map values through the plot space, so it must hold the very area being
    // tried.
    plotSpace_->setPlotAreaBounds(area);
    if (!axisSet_) return area;
    const CGRect given = area;
    // Moving the area's edges moves the texts along with the axes: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        CGRect reach = CGRectZero;
        for (const ChartXYAxis* axis : {&axisSet_->xAxis(), &axisSet_->yAxis()}) {
            for (const auto& label : axis->tickLabelPlacements(*plotSpace_, area)) reach = CGRectUnion(reach, label.frame());
            if (auto title = axis->titlePlacement(*plotSpace_, area)) reach = CGRectUnion(reach, title->frame());
        }
        if (CGRectIsEmpty(reach)) break;
        // How far the texts reach past each edge of the bounds; an edge they stay within gives 0.
        const double left = std::max(0.0, CGRectGetMinX(bounds_) - CGRectGetMinX(reach));
        const double right = std::max(0.0, CGRectGetMaxX(reach) - CGRectGetMaxX(bounds_));
        const double top = std::max(0.0, CGRectGetMinY(bounds_) - CGRectGetMinY(reach));
        const double bottom = std::max(0.0, CGRectGetMaxY(reach) - CGRectGetMaxY(bounds_));
        if (left + right + top + bottom < 0.5) break;
        // Whole steps inwards: texts reaching to x = -12.3 in bounds starting at 0 give left =
        // 12.3, so an area at x 20, 280 wide, becomes one at x 33, 267 wide.
        CGRect smaller = UIEdgeInsetsInsetRect(area, UIEdgeInsets{std::ceil(top), std::ceil(left), std::ceil(bottom), std::ceil(right)});
        // The data keeps at least half the room the paddings gave it.
        if (smaller.size.width < given.size.width / 2 || smaller.size.height < given.size.height / 2) break;
        // A refused step leaves the last accepted area standing, even if some text still reaches
        // outside.
        area = smaller;
        plotSpace_->setPlotAreaBounds(area);
    }
    return area;
}

CGPoint ChartXYGraph::convertPointToPlotArea(CGPoint point) {
    layout();
    CGRect area = plotAreaRect();
    // No clamping: a point left of or above the area gets negative coordinates. With the area at
    // (33, 20), the point (53, 50) becomes (20, 30).
    return {point.x - area.origin.x, point.y - area.origin.y};
}

CGPoint ChartXYGraph::anchorPoint(CGRect r, ChartRectAnchor anchor) const {
    // y grows downwards here, so the bottom anchors take the largest y.
    switch (anchor) {
    case ChartRectAnchor::BottomLeft: return {CGRectGetMinX(r), CGRectGetMaxY(r)};
    case ChartRectAnchor::Bottom: return {CGRectGetMidX(r), CGRectGetMaxY(r)};
    case ChartRectAnchor::BottomRight: return {CGRectGetMaxX(r), CGRectGetMaxY(r)};
    case ChartRectAnchor::Left: return {CGRectGetMinX(r), CGRectGetMidY(r)};
    case ChartRectAnchor::Right: return {CGRectGetMaxX(r), CGRectGetMidY(r)};
    case ChartRectAnchor::TopLeft: return {CGRectGetMinX(r), CGRectGetMinY(r)};
    case ChartRectAnchor::Top: return {CGRectGetMidX(r), CGRectGetMinY(r)};
    case ChartRectAnchor::TopRight: return {CGRectGetMaxX(r), CGRectGetMinY(r)};
    case ChartRectAnchor::Center: return {CGRectGetMidX(r), CGRectGetMidY(r)};
    }
    return {};
}

namespace {

// Which point of a box sits on the anchor: the box lies inside the rectangle it is
// anchored to (top anchors hang the box below, right anchors put it to the left).
CGPoint boxAnchor(ChartRectAnchor anchor) {
    // Fractions of the box's width and height, measured from its top left.
    switch (anchor) {
    case ChartRectAnchor::BottomLeft: return {0, 1};
    case ChartRectAnchor::Bottom: return {0.5, 1};
    case ChartRectAnchor::BottomRight: return {1, 1};
    case ChartRectAnchor::Left: return {0, 0.5};
    case ChartRectAnchor::Right: return {1, 0.5};
    case ChartRectAnchor::TopLeft: return {0, 0};
    case ChartRectAnchor::Top: return {0.5, 0};
    case ChartRectAnchor::TopRight: return {1, 0};
    case ChartRectAnchor::Center: return {0.5, 0.5};
    }
    return {0.5, 0.5};
}

// The origin moved the least way for the box to stand inside the rectangle, along each axis on
// which it fits there.
CGPoint keptInside(CGPoint origin, CGSize size, CGRect rect) {
    // Checking the fit first also keeps std::clamp's rule that the lower limit is not above the
    // upper one. A box 100 wide at x 250 in a rectangle from 0 to 320 moves to x 220.
    if (size.width <= rect.size.width) origin.x = std::clamp(origin.x, CGRectGetMinX(rect), CGRectGetMaxX(rect) - size.width);
    if (size.height <= rect.size.height) origin.y = std::clamp(origin.y, CGRectGetMinY(rect), CGRectGetMaxY(rect) - size.height);
    return origin;
}

}  // namespace

// The order of the steps is the stacking order: fills, grid lines, data, data labels, axes,
// border, annotations, title, legend. It also records where the title and legend landed.
void ChartXYGraph::layoutAndRenderInContext(CGContext& context, std::optional<UIEdgeInsets> safeArea) {
    layout();
    CGRect frame = plotAreaFrameRect();
    CGRect area = plotAreaRect();
    context.saveGState();
    if (fill_) fill_->fillRect(context, bounds_);
    if (plotAreaFrame_.fill()) {
        context.beginPath();
        context.addRoundedRect(frame, plotAreaFrame_.cornerRadius());
        plotAreaFrame_.fill()->fillPathInContext(context, frame);
    }
    if (plotAreaFrame_.plotArea().fill()) plotAreaFrame_.plotArea().fill()->fillRect(context, area);

    if (axisSet_) {
        // The clip for the grid lines is undone before the data, which sets its own.
        context.saveGState();
        context.clipToRect(area);
        axisSet_->xAxis().drawGridLinesInContext(context, *plotSpace_, area);
        axisSet_->yAxis().drawGridLinesInContext(context, *plotSpace_, area);
        context.restoreGState();
    }
    // The data inside the plot area, the labels anywhere in the frame (both unclipped when
    // the frame does not mask).
    std::vector<ChartPlotPtr> plots(plots_);
    context.saveGState();
    if (plotAreaFrame_.masksToBorder()) context.clipToRect(area);
    // Runs over the copy, so a change to the graph's list during drawing cannot upset the loop.
    // Each plot gets its own saved state, and its clip or colours do not carry over to the next.
    for (const auto& plot : plots) {
        context.saveGState();
        plot->drawInContext(context, *plotSpace_);
        context.restoreGState();
    }
    context.restoreGState();
    context.saveGState();
    if (plotAreaFrame_.masksToBorder()) context.clipToRect(frame);
    // A second pass, so that no plot's data covers the labels of a plot drawn before it.
    for (const auto& plot : plots) {
        context.saveGState();
        plot->drawLabelsInContext(context, *plotSpace_);
        context.restoreGState();
    }
    context.restoreGState();
    if (axisSet_) {
        // Drawn after the clips are undone, since labels and titles may lie outside the plot area.
        axisSet_->xAxis().drawInContext(context, *plotSpace_, area);
        axisSet_->yAxis().drawInContext(context, *plotSpace_, area);
    }
    if (plotAreaFrame_.borderLineStyle()) {
        context.beginPath();
        context.addRoundedRect(frame, plotAreaFrame_.cornerRadius());
        plotAreaFrame_.borderLineStyle()->setLineStyleInContext(context);
        context.strokePath();
    }
    for (const auto& annotation : plotAreaFrame_.plotArea().annotations()) annotation->drawInContext(context);

    // Cleared first, so a graph without a title reports an empty frame and not the last one.
    titleFrame_ = CGRectZero;
    if (!title_.empty()) {
        ChartTextLayer layer(title_, titleTextStyle_);
        CGPoint at = anchorPoint(frame, titleAnchor_);
        // The displacement counts y upwards and the context downwards, hence the minus: (0, 10)
        // moves a title from y 20 to y 10.
        at = {at.x + titleDisplacement_.x, at.y - titleDisplacement_.y};
        layer.drawAtPoint(context, at, boxAnchor(titleAnchor_), 0);
        titleFrame_ = layer.frameAtPoint(at, boxAnchor(titleAnchor_), 0);
    }
    legendFrame_ = CGRectZero;
    if (legend_) {
        auto entries = legend_->entries(*this);
        CGSize size = legend_->sizeForEntries(entries);
        // A legend without width is not drawn, and its frame stays empty.
        if (size.width > 0) {
            const CGRect readable = UIEdgeInsetsInsetRect(bounds_, safeArea.value_or(UIEdgeInsetsZero));
            CGPoint at = anchorPoint(readable, legendAnchor_);
            at = {at.x + legendDisplacement_.x, at.y - legendDisplacement_.y};
            CGPoint fraction = boxAnchor(legendAnchor_);
            // A box of 100 by 20 anchored by its bottom middle at (160, 180) has its origin at
            // (110, 160).
            CGPoint origin{at.x - fraction.x * size.width, at.y - fraction.y * size.height};
            // On a screen the legend stands where a person reads it whole: inside the safe area
            // and the plot-area frame, clear of the frame's rounded corners, not on the screen's
            // last row across the frame's edge.
            if (safeArea) {
                const double corner = plotAreaFrame_.cornerRadius();
                // The wider rectangle comes first: if the legend is too big for the narrower one
                // below along an axis, this placement still holds there.
                origin = keptInside(origin, size, readable);
                origin = keptInside(origin, size, CGRectIntersection(readable, CGRectInset(frame, corner, corner)));
            }
            legend_->drawInContext(context, origin, entries);
            legendFrame_ = {origin, size};
        }
    }
    context.restoreGState();
}

UIImagePtr ChartXYGraph::imageOfLayer(double scale) {
    // Written this way round, the test catches NaN as well as zero and negative scales.
    if (!(scale > 0)) scale = UIScreen::mainScreen().scale();
    // Rounded to the nearest pixel, and at least 1 so that empty bounds still give a bitmap.
    int width = std::max(1, int(bounds_.size.width * scale + 0.5));
    int height = std::max(1, int(bounds_.size.height * scale + 0.5));
    Bitmap bitmap(width, height);
    {
        CGContext context(bitmap);
        // Opaque: white under whatever the graph leaves uncovered.
        context.setFillColor({1, 1, 1, 1});
        // Filled in pixels, before the scale is set; from then on the drawing is in points.
        context.fillRect({{0, 0}, {double(width), double(height)}});
        context.scale(scale, scale);
        layoutAndRenderInContext(context);
    }
    return std::make_shared<UIImage>(bitmap, scale);
}

Bytes ChartXYGraph::dataForPDFRepresentationOfLayer() {
    // Drawn in points, with no white laid underneath here as there is for the image.
    return ChartPDFData::dataWithDrawing(bounds_.size, [this](CGContext& context) { layoutAndRenderInContext(context); });
}

bool ChartXYGraph::pointingDeviceDownEvent(CGPoint point) {
    layout();
    // Backwards, because plots added later are drawn on top and should be asked first.
    for (auto it = plots_.rbegin(); it != plots_.rend(); ++it) {
        ChartPlotPtr plot = *it;
        if (plot->pointingDeviceDownEvent(point, *plotSpace_)) return true;
    }
    return plotSpace_->pointingDeviceDownEvent(point);
}

bool ChartXYGraph::pointingDeviceDraggedEvent(CGPoint point) {
    // The plot space divides the drag by the plot area's size, so the area must be current.
    layout();
    return plotSpace_->pointingDeviceDraggedEvent(point);
}

bool ChartXYGraph::pointingDeviceUpEvent(CGPoint point) {
    layout();
    return plotSpace_->pointingDeviceUpEvent(point);
}
