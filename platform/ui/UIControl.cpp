/*
 * Follows a touch from down to up or cancel and turns it into control events, which run the
 * registered actions. touchesBegan sets tracking_ and the later touch methods return at once
 * without it, so a touch refused at the start stays silent to its end. While a touch is tracked,
 * the highlight follows whether the finger is inside.
 */
#include "platform/ui/UIControl.h"

#include <algorithm>

#include "platform/ui/UITouch.h"

namespace {

// A finger may wander this far outside and still count as inside, as on the platform.
constexpr double kTouchSlop = 70;

}  // namespace

UIControl::UIControl(CGRect frame) : UIView(frame) {}

// Ids start at 1, so the 0 returned for an empty action matches no target in removeTarget.
int UIControl::addTarget(Action action, unsigned events) {
    if (!action) return 0;
    int id = nextId_++;
    targets_.push_back({id, std::move(action), events});
    return id;
}

void UIControl::removeTarget(int id) {
    std::erase_if(targets_, [id](const Target& t) { return t.id == id; });
}

unsigned UIControl::allControlEvents() const {
    unsigned all = 0;
    for (const auto& t : targets_) all |= t.events;
    return all;
}

void UIControl::sendActionsForControlEvents(unsigned events) {
    // An action may drop the last outside reference to the control; this one keeps it alive until
    // the loop ends.
    auto keep = self();
    // The loop runs over a copy because an action may add or remove targets. One removed during
    // the send still runs this time; one added waits for the next send.
    for (const auto& target : std::vector<Target>(targets_))
        if (target.events & events) target.action(*this);
}

void UIControl::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) highlighted_ = false;
    setNeedsLayout();
    setNeedsDisplay();
}

void UIControl::setSelected(bool selected) {
    selected_ = selected;
    setNeedsLayout();
    setNeedsDisplay();
}

void UIControl::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsLayout();
    setNeedsDisplay();
}

// The flags combine: highlighted and selected together give 1 | 4 = 5.
unsigned UIControl::state() const {
    unsigned s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

UIView* UIControl::hitTest(CGPoint point, UIEvent* event) {
    UIView* hit = UIView::hitTest(point, event);
    // A disabled control takes the touch and does nothing, so nothing under it reacts
    // (as the platform has it: its subviews never get the touch either).
    if (hit && !enabled_) return this;
    return hit;
}

bool UIControl::inside(UITouch* touch) const {
    CGPoint p = touch->locationInView(this);
    // Negative insets grow the rectangle: a control 100 wide accepts x from -70 up to 170.
    return CGRectContainsPoint(CGRectInset(bounds(), -kTouchSlop, -kTouchSlop), p);
}

void UIControl::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (!enabled_ || touches.empty()) return;
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    UITouch* touch = *touches.begin();
    sendActionsForControlEvents(touch->tapCount() > 1 ? (UIControlEventTouchDown | UIControlEventTouchDownRepeat)
                                                      : UIControlEventTouchDown);
}

void UIControl::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (!tracking_ || touches.empty()) return;
    touchInside_ = inside(*touches.begin());
    // Only a crossing of the edge changes the highlight, which spares a layout on every move; the
    // drag event goes out each time.
    if (highlighted_ != touchInside_) setHighlighted(touchInside_);
    sendActionsForControlEvents(touchInside_ ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside);
}

void UIControl::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    if (!tracking_ || touches.empty()) return;
    auto keep = self();
    tracking_ = false;
    touchInside_ = inside(*touches.begin());
    setHighlighted(false);
    if (touchInside_) {
        // Comes before the actions so that they read the state the tap has already changed.
        didTapInside();
        sendActionsForControlEvents(UIControlEventTouchUpInside);
    } else {
        sendActionsForControlEvents(UIControlEventTouchUpOutside);
    }
}

void UIControl::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEventTouchCancel);
}
