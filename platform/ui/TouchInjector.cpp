#include "platform/ui/TouchInjector.h"

#include <algorithm>

#include "platform/ui/UIWindow.h"

bool TouchInjector::tapAt(CGPoint point) {
    if (tapHandler_) {
        UIEvent probe({});
        if (!window_.hitTest(point, &probe)) return false;
        tapHandler_(point);
        return true;
    }
    if (!window_.sendTouch(UITouchPhase::Began, point)) return false;
    window_.sendTouch(UITouchPhase::Ended, point);
    return true;
}

bool TouchInjector::tapView(const UIView* view, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!view || view->window() != &window_) return fail("the view is not in the window");
    for (const UIView* v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01) return fail("the view is hidden");
    window_.layoutIfNeeded();
    CGRect inWindow = CGRectIntersection(view->convertRectToView(view->bounds(), nullptr), window_.bounds());
    if (CGRectIsEmpty(inWindow)) return fail("the view is off screen");
    CGPoint point{CGRectGetMidX(inWindow), CGRectGetMidY(inWindow)};
    UIEvent probe({});
    UIView* hit = window_.hitTest(point, &probe);
    // The touch lands on the view, on something inside it, or (for a view that takes no
    // touches itself, like a label) on the view that holds it.
    bool reaches = hit && (hit->isDescendantOfView(view) || view->isDescendantOfView(hit));
    if (!reaches)
        return fail(hit ? "another view lies over it (" + hit->className() + ")" : "nothing takes touches there");
    return tapAt(point);
}

bool TouchInjector::drag(CGPoint from, CGPoint to, int steps) {
    if (!window_.sendTouch(UITouchPhase::Began, from)) return false;
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps;
        window_.sendTouch(UITouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    window_.sendTouch(UITouchPhase::Ended, to);
    return true;
}

bool TouchInjector::typeText(const std::string& text) { return window_.typeText(text); }
bool TouchInjector::backspace() { return window_.typeBackspace(); }
