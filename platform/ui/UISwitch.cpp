/*
 * Draws and toggles a switch whose size is fixed, so only the origin of a given frame counts.
 * Setters store a value and ask for a redraw, and drawRect reads the state when it runs.
 */
#include "platform/ui/UISwitch.h"

#include "platform/ui/UIGraphics.h"

UISwitch::UISwitch(CGRect frame) : UIControl({frame.origin, {51, 31}}) {}

void UISwitch::setFrame(CGRect frame) { UIControl::setFrame({frame.origin, {51, 31}}); }

void UISwitch::setOn(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
}

void UISwitch::setOnTintColor(std::optional<UIColor> color) {
    noteExplicitlySet("onTintColor");
    onTintColor_ = std::move(color);
    setNeedsDisplay();
}

void UISwitch::setThumbTintColor(std::optional<UIColor> color) {
    noteExplicitlySet("thumbTintColor");
    thumbTintColor_ = std::move(color);
    setNeedsDisplay();
}

void UISwitch::didTapInside() {
    // The state changes before the action goes out, so a handler that reads isOn sees the new
    // value.
    on_ = !on_;
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISwitch::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGRect track = CGRectInset(bounds(), 0.5, 0.5);
    UIColor onColor = onTintColor_.value_or(UIColor::colorWithRed(0.3, 0.85, 0.39, 1));
    c->saveGState();
    if (!isEnabled()) c->setAlpha(0.5);
    c->beginPath();
    c->addRoundedRect(track, track.size.height / 2);
    if (on_) {
        c->setFillColor(onColor.cgColor());
        c->fillPath();
    } else {
        c->setFillColor({1, 1, 1, 1});
        c->fillPath();
        // Filling used up the path, so the outline needs it built again.
        c->beginPath();
        c->addRoundedRect(track, track.size.height / 2);
        c->setStrokeColor({0.85, 0.85, 0.85, 1});
        c->setLineWidth(1.5);
        c->strokePath();
    }
    // In 51 by 31 bounds d is 27, and x is 2 when off or 51 - 27 - 2 = 22 when on. The faint
    // circle one point lower is the thumb's shadow.
    double d = bounds().size.height - 4;
    double x = on_ ? bounds().size.width - d - 2 : 2;
    c->setFillColor({0, 0, 0, 0.15});
    c->fillEllipseInRect(CGRectMake(x, 3, d, d));
    c->setFillColor(thumbTintColor_.value_or(UIColor::whiteColor()).cgColor());
    c->fillEllipseInRect(CGRectMake(x, 2, d, d));
    c->restoreGState();
}

std::string UISwitch::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    return own;
}
