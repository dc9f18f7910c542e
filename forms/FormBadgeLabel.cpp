/*
 * Draws a label's text over a filled pill. setFrame adds the room for the round ends, and drawRect
 * shapes the pill from the resulting bounds.
 */
#include "forms/FormBadgeLabel.h"

#include <numbers>

#include "platform/ui/UIGraphics.h"

FormBadgeLabel::FormBadgeLabel()
    : UILabel(CGRectMake(0, 0, 100, 20)), badgeColor_(UIColor::colorWithRed(0.53, 0.6, 0.738, 1.0)) {
    setTextColor(UIColor::whiteColor());
    setBackgroundColor(UIColor::clearColor());
    setFont(UIFont::boldSystemFontOfSize(14));
    setTextAlignment(NSTextAlignment::Center);
    setClipsToBounds(false);
}

// A frame 30 by 18 at x 100 becomes 42 wide at x 94. Passing frame() back in would widen it again.
void FormBadgeLabel::setFrame(CGRect frame) {
    const double h = frame.size.height;
    frame.origin.x -= h / 3;
    frame.size.width += 2 * h / 3;
    UILabel::setFrame(frame);
}

void FormBadgeLabel::drawRect(CGRect rect) {
    if (CGContext* c = UIGraphicsGetCurrentContext()) {
        const double h = bounds().size.height, w = bounds().size.width, r = h / 2, pi = std::numbers::pi;
        c->setFillColor(badgeColor_.cgColor());
        c->beginPath();
        c->addArc(r, r, r, pi / 2, 3 * pi / 2);
        c->addArc(w - r, r, r, 3 * pi / 2, pi / 2);
        c->closePath();
        c->fillPath();
    }
    // Comes after the fill, so that the text lies on the pill.
    UILabel::drawRect(rect);
}
