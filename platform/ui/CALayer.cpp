/*
 * Keeps a tree of layers and draws it into a CGContext. Setters store their value, some limited to
 * a valid range, and report the change to UIView without drawing. The short render() places a
 * layer in its parent's coordinates and calls the long one, which paints shadow, background, own
 * content, sublayers, overlay and border in that order and comes back to the short one for each
 * sublayer. A parent shares ownership of its sublayers, while superlayer_ is a plain back pointer
 * that insertSublayer and removeFromSuperlayer keep in step.
 */
#include "platform/ui/CALayer.h"

#include <algorithm>

#include "platform/ui/UIView.h"

namespace {

CALayer::Factory& defaultFactory() {
    static CALayer::Factory factory;
    return factory;
}

}  // namespace

void CALayer::setDefaultLayerFactory(Factory factory) { defaultFactory() = std::move(factory); }

CALayerPtr CALayer::makeDefaultLayer() {
    if (defaultFactory()) return defaultFactory()();
    return std::make_shared<CALayer>();
}

void CALayer::changed() {
    UIView::noteDisplayChange();
}

void CALayer::setFrame(CGRect frame) {
    // A negative size is turned round: origin x 10 with width -4 is stored as x 6 with width 4.
    frame_ = CGRectStandardize(frame);
    changed();
}

void CALayer::setBorderColor(std::optional<UIColor> color) { borderColor_ = std::move(color); changed(); }
void CALayer::setBorderWidth(double width) { borderWidth_ = std::max(0.0, width); changed(); }
void CALayer::setCornerRadius(double radius) { cornerRadius_ = std::max(0.0, radius); changed(); }
void CALayer::setMasksToBounds(bool masks) { masksToBounds_ = masks; changed(); }
void CALayer::setBackgroundColor(std::optional<UIColor> color) { backgroundColor_ = std::move(color); changed(); }
void CALayer::setOpacity(double opacity) { opacity_ = std::clamp(opacity, 0.0, 1.0); changed(); }
void CALayer::setHidden(bool hidden) { hidden_ = hidden; changed(); }
void CALayer::setShadowColor(std::optional<UIColor> color) { shadowColor_ = std::move(color); changed(); }
void CALayer::setShadowOpacity(double opacity) { shadowOpacity_ = std::clamp(opacity, 0.0, 1.0); changed(); }
void CALayer::setShadowOffset(CGSize offset) { shadowOffset_ = offset; changed(); }
void CALayer::setShadowRadius(double radius) { shadowRadius_ = std::max(0.0, radius); changed(); }
void CALayer::setAffineTransform(const CGAffineTransform& transform) { transform_ = transform; changed(); }
void CALayer::setNeedsDisplay() { changed(); }

void CALayer::addSublayer(CALayerPtr layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void CALayer::insertSublayer(CALayerPtr layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // Detaching first keeps a layer under one parent at a time. Within the same parent it also
    // shortens the list, so the index counts positions after the removal: adding A again to [A, B,
    // C] asks for index 3, is limited to 2 and gives [B, C, A].
    layer->removeFromSuperlayer();
    layer->superlayer_ = this;
    sublayers_.insert(sublayers_.begin() + std::min(index, sublayers_.size()), std::move(layer));
    changed();
}

void CALayer::removeFromSuperlayer() {
    if (!superlayer_) return;
    auto& list = superlayer_->sublayers_;
    auto it = std::find_if(list.begin(), list.end(), [this](const CALayerPtr& l) { return l.get() == this; });
    // The list may hold the last reference to this layer; without the copy, erasing it would
    // destroy the object before the lines below use it.
    CALayerPtr keep;
    if (it != list.end()) {
        keep = *it;
        list.erase(it);
    }
    superlayer_ = nullptr;
    changed();
}

// A soft shadow without a blur filter: a few widening, fading copies of the outline.
void CALayer::renderShadow(CGContext& context, CGRect rect, bool hasBackground) {
    if (!shadowColor_ || shadowOpacity_ <= 0 || !hasBackground) return;
    CGColor color = shadowColor_->cgColor();
    CGRect base = CGRectOffset(rect, shadowOffset_.width, shadowOffset_.height);
    // With radius 3, opacity 0.6 and an opaque colour, three copies of alpha 0.2 grow by 3, 2 and
    // 1, so the shadow is densest where all overlap. Radius 0 gives a single copy with no growth.
    int steps = std::max(1, int(std::ceil(shadowRadius_)));
    double alphaPerStep = color.alpha * shadowOpacity_ / steps;
    for (int i = steps; i >= 1; --i) {
        double grow = shadowRadius_ * i / steps;
        CGColor c = color;
        c.alpha = alphaPerStep;
        context.setFillColor(c);
        context.beginPath();
        context.addRoundedRect(CGRectInset(base, -grow, -grow), cornerRadius_ + grow);
        context.fillPath();
    }
}

void CALayer::render(CGContext& context, CGRect rect, const std::optional<UIColor>& background,
                     const std::function<void(CGContext&)>& content) {
    // Drawn before the clip below, which would otherwise cut off the part of the shadow outside
    // the layer.
    renderShadow(context, rect, background && background->alpha() > 0);
    context.saveGState();
    if (masksToBounds_) {
        context.beginPath();
        context.addRoundedRect(rect, cornerRadius_);
        context.clip();
    }
    if (background && (background->alpha() > 0 || background->model() == UIColor::Model::Pattern)) {
        // A plain colour can fill the rounded path directly. A pattern is painted by fill() over
        // the whole rectangle, so its corners have to come from a clip.
        if (cornerRadius_ > 0 && background->model() != UIColor::Model::Pattern) {
            context.setFillColor(background->cgColor());
            context.beginPath();
            context.addRoundedRect(rect, cornerRadius_);
            context.fillPath();
        } else {
            context.saveGState();
            if (cornerRadius_ > 0) {
                context.beginPath();
                context.addRoundedRect(rect, cornerRadius_);
                context.clip();
            }
            background->fill(context, rect);
            context.restoreGState();
        }
    }
    // drawInContext sees the layer's corner as its origin, whereas the content callback below gets
    // the caller's coordinates.
    context.saveGState();
    context.translate(rect.origin.x, rect.origin.y);
    drawInContext(context);
    context.restoreGState();
    if (content) content(context);
    context.saveGState();
    context.translate(rect.origin.x, rect.origin.y);
    // Iterates over a copy, so a sublayer that changes the list while drawing neither upsets the
    // loop nor frees a layer still to be drawn.
    for (const auto& sub : std::vector<CALayerPtr>(sublayers_)) sub->render(context);
    drawOverlayInContext(context);
    context.restoreGState();
    // Ends the masking clip, so the border is stroked outside it.
    context.restoreGState();
    if (borderWidth_ > 0 && borderColor_) {
        context.saveGState();
        context.setStrokeColor(borderColor_->cgColor());
        context.setLineWidth(borderWidth_);
        context.beginPath();
        // A stroke straddles its path, so half the width is taken off to keep the border inside:
        // width 2 and radius 8 give an inset of 1 and a radius of 7.
        context.addRoundedRect(CGRectInset(rect, borderWidth_ / 2, borderWidth_ / 2), std::max(0.0, cornerRadius_ - borderWidth_ / 2));
        context.strokePath();
        context.restoreGState();
    }
}

void CALayer::render(CGContext& context) {
    if (hidden_ || opacity_ <= 0.001) return;
    context.saveGState();
    // Applies the transform about the layer's centre. A frame at (10, 20) sized 100 by 50 moves by
    // (-50, -25), is transformed, then moves by (60, 45); with the identity transform that puts
    // the corner back at (10, 20).
    CGAffineTransform t = CGAffineTransformMakeTranslation(-frame_.size.width / 2, -frame_.size.height / 2);
    t = CGAffineTransformConcat(t, transform_);
    t = CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(CGRectGetMidX(frame_), CGRectGetMidY(frame_)));
    context.concat(t);
    // The group is faded as one picture; fading each part separately would let the background show
    // through the sublayers.
    bool group = opacity_ < 0.999;
    if (group) context.beginTransparencyLayer(opacity_);
    render(context, bounds(), backgroundColor_, nullptr);
    if (group) context.endTransparencyLayer();
    context.restoreGState();
}
