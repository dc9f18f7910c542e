/*
 * Stores the arrow's direction and its tip's offset, and asks for a new layout and drawing only
 * when either really changes.
 */
#include "platform/ui/UIPopoverBackgroundView.h"

void UIPopoverBackgroundView::setArrowDirection(UIPopoverArrowDirection direction) {
    if (direction == arrowDirection_) return;
    arrowDirection_ = direction;
    setNeedsLayout();
    setNeedsDisplay();
}

void UIPopoverBackgroundView::setArrowOffset(double offset) {
    if (offset == arrowOffset_) return;
    arrowOffset_ = offset;
    setNeedsLayout();
    setNeedsDisplay();
}
