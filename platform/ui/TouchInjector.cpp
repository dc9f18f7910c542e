#include "platform/ui/TouchInjector.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr double kFrame = 1.0 / 60;

}  // namespace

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

bool TouchInjector::visibleRect(const UIView* view, CGRect* rect, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!view || view->window() != &window_) return fail("the view is not in the window");
    for (const UIView* v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01) return fail("the view is hidden");
    window_.layoutIfNeeded();
    // Every ancestor that clips (a scroll view, a table, a clipping box) cuts it, and so does
    // the window.
    CGRect visible = view->convertRectToView(view->bounds(), nullptr);
    for (const UIView* v = view->superview(); v; v = v->superview()) {
        if (!v->clipsToBounds() || v == &window_) continue;
        visible = CGRectIntersection(visible, v->convertRectToView(v->bounds(), nullptr));
        if (CGRectIsEmpty(visible)) {
            if (dynamic_cast<const UIScrollView*>(v)) return fail("scrolled out of sight");
            return fail("clipped out of sight by its " + v->className());
        }
    }
    visible = CGRectIntersection(visible, window_.bounds());
    if (CGRectIsEmpty(visible)) return fail("the view is off screen");
    *rect = visible;
    return true;
}

bool TouchInjector::tapView(const UIView* view, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    CGRect visible;
    if (!visibleRect(view, &visible, error)) return false;
    // A view that takes no touches itself (a label) is reached through the nearest ancestor
    // that does (its button, its cell), never through one farther out, which would be
    // pressing somewhere else.
    const UIView* taker = nullptr;
    if (!view->isUserInteractionEnabled()) {
        taker = view->superview();
        while (taker && !taker->isUserInteractionEnabled()) taker = taker->superview();
    }
    auto reaches = [&](const UIView* hit) { return hit && (hit->isDescendantOfView(view) || hit == taker); };
    // The middle of what shows first; where something lies over the middle (a bar over the
    // lower half of a row), a person touches the part still showing.
    std::vector<CGPoint> points{{CGRectGetMidX(visible), CGRectGetMidY(visible)}};
    for (double fy : {0.5, 0.25, 0.75, 0.1, 0.9})
        for (double fx : {0.5, 0.25, 0.75, 0.1, 0.9})
            points.push_back({visible.origin.x + visible.size.width * fx, visible.origin.y + visible.size.height * fy});
    UIView* middle = nullptr;
    for (std::size_t i = 0; i < points.size(); ++i) {
        UIEvent probe({});
        UIView* hit = window_.hitTest(points[i], &probe);
        if (i == 0) middle = hit;
        if (reaches(hit)) return tapAt(points[i]);
    }
    if (!middle) return fail("nothing takes touches there");
    if (view->isDescendantOfView(middle))
        return fail("the touch there reaches its " + middle->className() + ", not the view");
    return fail("another view lies over it (" + middle->className() + ")");
}

bool TouchInjector::touchDown(CGPoint point) {
    clock_ = ProgramTime::nowInSeconds();
    at_ = point;
    return window_.sendTouch(UITouchPhase::Began, point, clock_);
}

void TouchInjector::moveTo(CGPoint point, int steps) {
    steps = std::max(1, steps);
    CGPoint from = at_;
    for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps;
        clock_ += kFrame;
        at_ = {from.x + (point.x - from.x) * t, from.y + (point.y - from.y) * t};
        window_.sendTouch(UITouchPhase::Moved, at_, clock_);
    }
}

void TouchInjector::hold(double seconds) {
    clock_ += seconds;
    RunLoop::main().runFor(seconds);
    // A busy machine may wake us past the deadline: what fell due while the finger was down
    // (a long press's timer) still happens before the finger moves on.
    for (int i = 0; i < 100 && RunLoop::main().runMode(NSDefaultRunLoopMode, 0); ++i) {
    }
}

void TouchInjector::touchUp() { window_.sendTouch(UITouchPhase::Ended, at_, clock_ + kFrame); }

void TouchInjector::cancelTouch() { window_.sendTouch(UITouchPhase::Cancelled, at_, clock_ + kFrame); }

bool TouchInjector::drag(CGPoint from, CGPoint to, int steps) {
    if (!touchDown(from)) return false;
    moveTo(to, steps);
    touchUp();
    return true;
}

bool TouchInjector::swipe(CGPoint from, CGPoint to) { return drag(from, to, 5); }

bool TouchInjector::longPressAndDrag(CGPoint from, CGPoint to, int steps, double pressSeconds) {
    if (!touchDown(from)) return false;
    hold(pressSeconds);
    moveTo(to, steps);
    touchUp();
    return true;
}

bool TouchInjector::typeText(const std::string& text) {
    if (text.empty()) return window_.typeText(text);
    // One key per character: a UTF-8 lead byte and its continuation bytes.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        std::size_t length = next - i;
        // A CR LF pair is one return key.
        if (text[i] == '\r' && next < text.size() && text[next] == '\n') ++length, ++next;
        if (!window_.typeText(text.substr(i, length))) return false;
        i = next;
    }
    return true;
}

bool TouchInjector::pressReturn() { return window_.typeText("\n"); }
bool TouchInjector::backspace() { return window_.typeBackspace(); }

bool TouchInjector::scroll(CGPoint at, double dx, double dy) { return window_.sendScroll(at, dx, dy); }
