/*
 * Draws a flat bar: the track over the whole bounds, then the progress over it from the left.
 */
#include "platform/ui/UIProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIGraphics.h"

UIProgressView::UIProgressView(UIProgressViewStyle style) : UIView(CGRectMake(0, 0, 150, 2)), style_(style) { setOpaque(false); }

UIProgressView::UIProgressView(CGRect frame) : UIView(frame), style_(UIProgressViewStyle::Default) {
    setOpaque(false);
    // The bar is two points high, whatever the frame says.
    setFrame({frame.origin, {frame.size.width, 2}});
}

void UIProgressView::setProgress(double progress, bool) {
    // NaN gets its own test because std::clamp would let it through, every comparison with it
    // being false; 1.4 becomes 1.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void UIProgressView::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGRect b = bounds();
    CGColor track = trackTint_ ? trackTint_->cgColor()
                               : style_ == UIProgressViewStyle::Bar ? CGColor{0, 0, 0, 0} : CGColor{0.72, 0.72, 0.72, 1};
    c->setFillColor(track);
    c->fillRect(b);
    c->setFillColor(progressTint_ ? progressTint_->cgColor() : tintColor().cgColor());
    // Drawn second so that it covers the track: at 0.25 a bar 150 wide is filled for 37.5 points.
    c->fillRect(CGRectMake(0, 0, b.size.width * progress_, b.size.height));
}

