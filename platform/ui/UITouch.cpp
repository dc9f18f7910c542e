/*
 * Converts a touch's stored window positions into a view's own coordinates; with a null view they
 * come back unchanged.
 */
#include "platform/ui/UITouch.h"

#include "platform/ui/UIView.h"

CGPoint UITouch::locationInView(const UIView* view) const {
    if (!view) return location_;
    return view->convertPointFromView(location_, nullptr);
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    if (!view) return previous_;
    return view->convertPointFromView(previous_, nullptr);
}
