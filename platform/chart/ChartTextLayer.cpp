/*
 * Places, measures, draws and collision-tests a padded text box. The measured text size is kept in
 * a mutable cache that sizeThatFits fills on first use, and the drawing and geometry methods get
 * their size from there. One transform, built by placement, serves the turned drawing, the
 * bounding frame and the corners, so what is drawn and what is reported agree. The static helpers
 * work on corner arrays alone, as cornersAtPoint returns them, and need no layer.
 */
#include "platform/chart/ChartTextLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

ChartTextLayer::ChartTextLayer(std::string text, ChartTextStyle style) : text_(std::move(text)), style_(std::move(style)) {}

void ChartTextLayer::setText(std::string text) {
    text_ = std::move(text);
    // Whatever changes the text or its style must drop the cached size, or the box keeps the old
    // text's dimensions.
    measured_.reset();
}

void ChartTextLayer::setTextStyle(ChartTextStyle style) {
    style_ = std::move(style);
    measured_.reset();
}

CGSize ChartTextLayer::sizeThatFits() const {
    if (!measured_) measured_ = TextLayout::size(text_, style_.layoutStyle());
    // Paddings are added outside the cache, so changing them needs no new measurement.
    return {measured_->width + 2 * padding_, measured_->height + 2 * padding_};
}

CGAffineTransform ChartTextLayer::placement(CGPoint position, CGPoint anchor, double rotation) const {
    CGSize size = sizeThatFits();
    // The order matters: the anchor goes to the origin first, so the turn is about the anchor, and
    // only then does the box move to the position. A 40 by 10 box anchored at its middle has its
    // first corner at (-20, -5) before turning.
    CGAffineTransform t = CGAffineTransformMakeTranslation(-anchor.x * size.width, -anchor.y * size.height);
    // Counter-clockwise on a screen whose y axis points down.
    t = CGAffineTransformConcat(t, CGAffineTransformMakeRotation(-rotation));
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(position.x, position.y));
}

void ChartTextLayer::drawAtPoint(CGContext& context, CGPoint position, CGPoint anchor, double rotation) const {
    // An empty text with a fill still paints its padded background.
    if (text_.empty() && !fill_) return;
    CGSize size = sizeThatFits();
    context.saveGState();
    if (rotation == 0) {
        context.translate(position.x - anchor.x * size.width, position.y - anchor.y * size.height);
    } else {
        context.concat(placement(position, anchor, rotation));
    }
    if (fill_) fill_->fillRect(context, {{0, 0}, size});
    TextLayout::draw(context, text_, {{padding_, padding_}, {size.width - 2 * padding_ + 1, size.height - 2 * padding_}},
                     style_.layoutStyle());
    context.restoreGState();
}

CGRect ChartTextLayer::frameAtPoint(CGPoint position, CGPoint anchor, double rotation) const {
    return CGRectApplyAffineTransform({{0, 0}, sizeThatFits()}, placement(position, anchor, rotation));
}

CGSize ChartTextLayer::rotatedSize(double rotation) const {
    if (rotation == 0) return sizeThatFits();
    return frameAtPoint({0, 0}, {0.5, 0.5}, rotation).size;
}

std::array<CGPoint, 4> ChartTextLayer::cornersAtPoint(CGPoint position, CGPoint anchor, double rotation) const {
    const CGSize size = sizeThatFits();
    const CGAffineTransform t = placement(position, anchor, rotation);
    return {CGPointApplyAffineTransform({0, 0}, t), CGPointApplyAffineTransform({size.width, 0}, t),
            CGPointApplyAffineTransform({size.width, size.height}, t), CGPointApplyAffineTransform({0, size.height}, t)};
}

namespace {

// The y of the box's outline where it lies between x0 and x1: its corners there and where its
// sides cross x0 and x1.
std::vector<double> outlineBetween(const std::array<CGPoint, 4>& corners, double x0, double x1) {
    std::vector<double> ys;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const CGPoint a = corners[i], b = corners[(i + 1) % corners.size()];
        // Both ends count as inside, so a corner exactly on x0 or x1 is taken here.
        if (a.x >= x0 && a.x <= x1) ys.push_back(a.y);
        // The product is negative only when the side has an end strictly on either side of x,
        // which also keeps b.x - a.x from being zero. A side from (0, 0) to (10, 20) crosses x = 5
        // at y = 10.
        for (double x : {x0, x1})
            if ((a.x - x) * (b.x - x) < 0) ys.push_back(a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
    }
    return ys;
}

}  // namespace

std::optional<double> ChartTextLayer::lowestBetween(const std::array<CGPoint, 4>& corners, double x0, double x1) {
    const std::vector<double> ys = outlineBetween(corners, x0, x1);
    if (ys.empty()) return std::nullopt;
    return *std::max_element(ys.begin(), ys.end());
}

std::optional<double> ChartTextLayer::highestBetween(const std::array<CGPoint, 4>& corners, double x0, double x1) {
    const std::vector<double> ys = outlineBetween(corners, x0, x1);
    if (ys.empty()) return std::nullopt;
    return *std::min_element(ys.begin(), ys.end());
}

// Works by separating axes. Opposite sides of a box are parallel, so two neighbouring sides of
// each box give all the directions to try.
bool ChartTextLayer::boxesMeet(const std::array<CGPoint, 4>& a, const std::array<CGPoint, 4>& b, double gap) {
    // Two boxes are apart when, across one of their sides, their shadows are apart.
    for (const std::array<CGPoint, 4>* box : {&a, &b}) {
        for (std::size_t side = 0; side < 2; ++side) {
            const CGPoint from = (*box)[side], to = (*box)[side + 1];
            const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
            // A side without length has no direction, and dividing by it would spoil the normal.
            if (!(length > 0)) continue;
            const double nx = -dy / length, ny = dx / length;
            auto shadow = [&](const std::array<CGPoint, 4>& corners) {
                double low = INFINITY, high = -INFINITY;
                for (const CGPoint& p : corners) {
                    const double at = p.x * nx + p.y * ny;
                    low = std::min(low, at);
                    high = std::max(high, at);
                }
                return std::pair{low, high};
            };
            const auto [lowA, highA] = shadow(a);
            const auto [lowB, highB] = shadow(b);
            // Boxes exactly the gap apart count as apart: with a gap of 4, shadows ending at 10
            // and starting at 14 do not meet.
            if (highA + gap <= lowB || highB + gap <= lowA) return false;
        }
    }
    return true;
}
