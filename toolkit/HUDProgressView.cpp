/*
 * Stores progress and colours for its subclasses, requesting a redraw only when a value really
 * changes.
 */
#include "toolkit/HUDProgressView.h"

#include "platform/foundation/NSAssert.h"

HUDProgressView::HUDProgressView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

void HUDProgressView::setProgress(float progress) {
    if (progress == progress_) return;
    progress_ = progress;
    setNeedsDisplay();
}

// The first argument refers to the subclass's own field, which is compared and overwritten in
// place.
void HUDProgressView::setDrawingColor(UIColor& drawn, const std::optional<UIColor>& color) {
    NSAssert(color.has_value(), "The color should not be nil.");
    if (*color == drawn) return;
    drawn = *color;
    setNeedsDisplay();
}
