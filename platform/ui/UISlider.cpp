/*
 * Turns a value into a thumb position and a drag back into a value. thumbRectForBounds and valueAt
 * are inverses that share one travel, the track's width less the thumb's, so a change to one needs
 * the same change in the other. A drag begins in touchesBegan, which notes where the thumb was
 * held and the value at that moment; the moves then go through setValue, which clamps them.
 * Drawing works from the same rectangles as hit testing.
 */
#include "platform/ui/UISlider.h"

#include <algorithm>

#include "platform/ui/UIGraphics.h"
#include "platform/ui/UITouch.h"

namespace {

constexpr double kThumb = 28;

}  // namespace

UISlider::UISlider(CGRect frame) : UIControl(frame) {
    setOpaque(false);
    // Only a height of 0 is replaced, by the height sizeThatFits also gives.
    if (frame.size.height == 0) setFrame({frame.origin, {frame.size.width, 31}});
}

void UISlider::setValue(double value, bool) {
    // std::clamp needs its upper bound to be no lower than its lower one, which the inner max
    // ensures.
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    setNeedsDisplay();
}

void UISlider::setMinimumValue(double value) {
    minimum_ = value;
    // The limit being set wins and pushes the other: a range of 0 to 1 given a minimum of 5
    // becomes 5 to 5, and the value follows to 5.
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void UISlider::setMaximumValue(double value) {
    maximum_ = value;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

CGRect UISlider::trackRectForBounds(CGRect b) const {
    return CGRectMake(b.origin.x, b.origin.y + (b.size.height - 2) / 2, b.size.width, 2);
}

CGRect UISlider::thumbRectForBounds(CGRect b, CGRect track, double value) const {
    double span = maximum_ - minimum_;
    // An empty range puts the thumb at the left end instead of dividing by zero. On a track 128
    // wide with a range of 0 to 10, the value 5 gives half of 100 points of travel, so the thumb
    // starts at 50.
    double t = span > 0 ? (value - minimum_) / span : 0;
    double x = track.origin.x + t * std::max(0.0, track.size.width - kThumb);
    return CGRectMake(x, b.origin.y + (b.size.height - kThumb) / 2, kThumb, kThumb);
}

CGSize UISlider::sizeThatFits(CGSize size) const { return {std::max(size.width, kThumb), 31}; }

// Takes the thumb's left edge, not the finger's position: on that same track, 50 gives 5 again.
double UISlider::valueAt(double thumbX) const {
    CGRect track = trackRectForBounds(bounds());
    // At least 1, so a track no wider than the thumb doesn't divide by zero.
    double room = std::max(1.0, track.size.width - kThumb);
    double t = std::clamp((thumbX - track.origin.x) / room, 0.0, 1.0);
    return minimum_ + t * (maximum_ - minimum_);
}

void UISlider::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    if (touches.empty() || !isEnabled()) return;
    CGPoint p = (*touches.begin())->locationInView(this);
    CGRect thumb = thumbRectForBounds(bounds(), trackRectForBounds(bounds()), value_);
    // Only the thumb (with a finger's margin) starts a drag.
    dragging_ = CGRectContainsPoint(CGRectInset(thumb, -10, -10), p);
    // Keeps the thumb from jumping under the finger: held at 60 with its edge at 50, the offset is
    // 10, and moving the finger to 70 puts the edge at 60.
    grabOffset_ = p.x - thumb.origin.x;
    valueAtStart_ = value_;
    UIControl::touchesBegan(touches, event);
}

void UISlider::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    if (dragging_ && !touches.empty()) {
        double before = value_;
        setValue(valueAt((*touches.begin())->locationInView(this).x - grabOffset_));
        // Dragging on past either end leaves the clamped value as it was, so no action is sent.
        if (continuous_ && value_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
    }
    UIControl::touchesMoved(touches, event);
}

void UISlider::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    bool was = dragging_;
    dragging_ = false;
    // Compared with the value at the start of the drag, so moving away and back again sends
    // nothing.
    if (was && !continuous_ && value_ != valueAtStart_) sendActionsForControlEvents(UIControlEventValueChanged);
    UIControl::touchesEnded(touches, event);
}

void UISlider::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    // The value reached so far stays, and no action is sent here.
    dragging_ = false;
    UIControl::touchesCancelled(touches, event);
}

void UISlider::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGRect b = bounds();
    CGRect track = trackRectForBounds(b);
    CGRect thumb = thumbRectForBounds(b, track, value_);
    // The two colours meet under the middle of the thumb, which is drawn later and hides the join.
    double split = CGRectGetMidX(thumb);
    c->setFillColor(minimumTrackTint_ ? minimumTrackTint_->cgColor() : tintColor().cgColor());
    c->fillRect(CGRectMake(track.origin.x, track.origin.y, split - track.origin.x, track.size.height));
    c->setFillColor(maximumTrackTint_ ? maximumTrackTint_->cgColor() : CGColor{0.72, 0.72, 0.72, 1});
    c->fillRect(CGRectMake(split, track.origin.y, CGRectGetMaxX(track) - split, track.size.height));
    c->setFillColor({0, 0, 0, 0.15});
    // The shadow, one point lower, has to come before the white disc that covers most of it.
    c->fillEllipseInRect(CGRectOffset(thumb, 0, 1));
    c->setFillColor({1, 1, 1, 1});
    c->fillEllipseInRect(thumb);
    c->setStrokeColor({0.8, 0.8, 0.8, 1});
    c->setLineWidth(0.5);
    c->strokeEllipseInRect(CGRectInset(thumb, 0.25, 0.25));
}
