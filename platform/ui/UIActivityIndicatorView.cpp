/*
 * Draws the spinner from the program's clock, so no angle is stored between frames. Starting and
 * stopping change visibility and a count shared by the indicators, which animatingCount() reports.
 */
#include "platform/ui/UIActivityIndicatorView.h"

#include <chrono>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/ui/UIGraphics.h"

namespace {

// Goes up and down together with animating_, so repeated starts or stops do not upset it.
int turning = 0;  // main thread only

}  // namespace

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style) : style_(style) {
    setUserInteractionEnabled(false);
    CGSize s = sizeThatFits(CGSizeZero);
    setFrame({{0, 0}, s});
    setHidden(true);
}

// An indicator destroyed while turning must still leave the count, or it would never reach 0
// again.
UIActivityIndicatorView::~UIActivityIndicatorView() {
    if (animating_) --turning;
}

// Resizes about the centre: a 20-point indicator at x 90 has its middle at 100, so at 37 points it
// moves to x 81.5.
void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    style_ = style;
    CGRect f = frame();
    CGSize s = sizeThatFits(CGSizeZero);
    setFrame(CGRectMake(CGRectGetMidX(f) - s.width / 2, CGRectGetMidY(f) - s.height / 2, s.width, s.height));
}

UIColor UIActivityIndicatorView::color() const {
    if (color_) return *color_;
    return style_ == UIActivityIndicatorViewStyle::Gray ? UIColor::grayColor() : UIColor::whiteColor();
}

void UIActivityIndicatorView::setColor(std::optional<UIColor> color) {
    noteExplicitlySet("color");
    color_ = std::move(color);
    setNeedsDisplay();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_) setHidden(hides);
}

void UIActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    ++turning;
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    --turning;
    if (hidesWhenStopped_) setHidden(true);
    setNeedsDisplay();
}

int UIActivityIndicatorView::animatingCount() { return turning; }

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) const {
    return style_ == UIActivityIndicatorViewStyle::WhiteLarge ? CGSize{37, 37} : CGSize{20, 20};
}

void UIActivityIndicatorView::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // One turn a second: the leading spoke follows the clock.
    double seconds = std::chrono::duration<double>(ProgramTime::now().time_since_epoch()).count();
    // Half a second into a turn gives spoke 6.
    int lead = animating_ ? int(std::fmod(seconds, 1.0) * 12) : 0;
    CGRect b = bounds();
    double radius = std::min(b.size.width, b.size.height) / 2;
    CGColor base = color().cgColor();
    c->saveGState();
    c->translate(CGRectGetMidX(b), CGRectGetMidY(b));
    c->setLineWidth(radius * 0.18);
    c->setLineCap(CGLineCap::Round);
    for (int i = 0; i < 12; ++i) {
        // Steps behind the leading spoke; adding 12 keeps the remainder from going negative. With
        // lead 2, spoke 11 has age 3 and alpha factor 1 - 3/14, about 0.79. The oldest, age 11,
        // keeps about 0.21.
        int age = (lead - i + 12) % 12;
        CGColor spoke = base;
        spoke.alpha *= 1.0 - age / 14.0;
        double angle = i * M_PI / 6 - M_PI / 2;
        c->setStrokeColor(spoke);
        c->beginPath();
        c->moveTo(std::cos(angle) * radius * 0.5, std::sin(angle) * radius * 0.5);
        c->lineTo(std::cos(angle) * radius * 0.9, std::sin(angle) * radius * 0.9);
        c->strokePath();
    }
    c->restoreGState();
}
