#include "toolkit/PopoverTouchView.h"

#include "platform/ui/UITouch.h"

UIView* PopoverTouchView::hitTest(CGPoint point, UIEvent* event) {
    UIView* hit = UIView::hitTest(point, event);
    if (event && hit && hit != this && insideBlock_) {
        Block block = insideBlock_;
        block();
    }
    return hit;
}

void PopoverTouchView::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    // Outside touches act when they begin, not on every hit test (finders probe too). A copy:
    // the block may dismiss the popover and with it this view.
    // Touches of the box's views reach here through the responder chain: only those that
    // began on this view itself are outside.
    bool outside = false;
    for (UITouch* touch : touches) outside |= touch->view() == this;
    if (!outside) return;
    if (Block block = outsideBlock_) block();
}
