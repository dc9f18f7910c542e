/*
 * Draws borders as stroked lines in a BorderShapeLayer of their own. Setting the flag creates that
 * sublayer; a colour or width set earlier is only stored until reloadBorders hands it over with
 * the lines. Drawing the outer layer runs layoutSublayers, which rebuilds the lines for the
 * current bounds and keeps the border layer last among the sublayers.
 */
#include "toolkit/SelectiveBordersLayer.h"

#include <algorithm>

namespace {

// Every view whose class does not choose its own layer gets a bordered one.
const bool layerFactoryRegistered = [] {
    // Runs once, as this translation unit's statics are initialised; the bool only gives the
    // lambda somewhere to run.
    CALayer::setDefaultLayerFactory([] { return std::make_shared<SelectiveBordersLayer>(); });
    return true;
}();

}  // namespace

void BorderShapeLayer::setPath(std::vector<Line> path) {
    path_ = std::move(path);
    setNeedsDisplay();
}

void BorderShapeLayer::setStrokeColor(const UIColor& color) {
    strokeColor_ = color;
    setNeedsDisplay();
}

void BorderShapeLayer::setLineWidth(double width) {
    lineWidth_ = width;
    setNeedsDisplay();
}

void BorderShapeLayer::drawInContext(CGContext& context) {
    if (path_.empty() || lineWidth_ <= 0) return;
    context.saveGState();
    context.setStrokeColor(strokeColor_.cgColor());
    context.setLineWidth(lineWidth_);
    context.setLineCap(CGLineCap::Butt);
    context.beginPath();
    for (const Line& line : path_) {
        context.moveTo(line.from.x, line.from.y);
        context.lineTo(line.to.x, line.to.y);
    }
    context.strokePath();
    context.restoreGState();
}

void SelectiveBordersLayer::setSelectiveBorderFlag(unsigned flag) {
    (void)layerFactoryRegistered;
    if (!borderLayer_) {
        borderLayer_ = std::make_shared<BorderShapeLayer>();
        addSublayer(borderLayer_);
    }
    selectiveBorderFlag_ = flag;
    reloadBorders();
}

void SelectiveBordersLayer::setSelectiveBordersColor(const UIColor& color) {
    selectiveBordersColor_ = color;
    if (borderLayer_) borderLayer_->setStrokeColor(color);
}

void SelectiveBordersLayer::setSelectiveBordersWidth(double width) {
    selectiveBordersWidth_ = width;
    // Changes the stroke alone; the inset of the lines, which also depends on the width, follows
    // at the next reloadBorders.
    if (borderLayer_) borderLayer_->setLineWidth(width);
}

void SelectiveBordersLayer::setCornerRadius(double radius) {
    CALayer::setCornerRadius(radius);
    roundCornersIfNeeded();
}

void SelectiveBordersLayer::layoutSublayers() {
    if (!borderLayer_) return;
    reloadBorders();
    borderLayer_->setZPosition(static_cast<double>(sublayers().size()));
    // Drawing follows the order of the sublayers: the lines go last.
    if (sublayers().back() != borderLayer_) {
        auto keep = borderLayer_;
        // Taking the layer out and adding it again is what moves it to the end; one already there
        // is left alone.
        keep->removeFromSuperlayer();
        addSublayer(keep);
    }
}

void SelectiveBordersLayer::reloadBorders() {
    if (!borderLayer_) return;
    // A stroke is centred on its path, so each line sits half the width inward to stay whole
    // within the bounds: at width 2 in a layer of 100 by 40, flag 8 gives a line at y = 39 that
    // covers 38 to 40.
    const float half = static_cast<float>(selectiveBordersWidth_) / 2.0f;
    const double X = CGRectGetMaxX(bounds());
    const double Y = CGRectGetMaxY(bounds());
    std::vector<BorderShapeLayer::Line> path;
    if (selectiveBorderFlag_ & 1) path.push_back({{half, 0}, {half, Y}});
    if (selectiveBorderFlag_ & 2) path.push_back({{X - half, 0}, {X - half, Y}});
    if (selectiveBorderFlag_ & 4) path.push_back({{0, half}, {X, half}});
    if (selectiveBorderFlag_ & 8) path.push_back({{0, Y - half}, {X, Y - half}});
    borderLayer_->setFrame(bounds());
    borderLayer_->setPath(std::move(path));
    borderLayer_->setStrokeColor(selectiveBordersColor_);
    borderLayer_->setLineWidth(selectiveBordersWidth_);
}

void SelectiveBordersLayer::drawInContext(CGContext& context) { layoutSublayers(); }
