#pragma once

// Touches and typing as a person makes them, for tests, scripts and the window shell:
// every touch goes into the window and through hit testing, recognisers and controls.
// Moves carry the injector's own clock, a frame (1/60 s of the program's time) per step,
// so speeds (a flick, a swipe) come out the same however fast the machine runs.

#include <functional>
#include <string>

#include "platform/graphics/CGGeometry.h"

class UIView;
class UIWindow;

class TouchInjector {
public:
    explicit TouchInjector(UIWindow& window) : window_(window) {}
    // Taps go through this (a shown window's click) instead of straight into the window.
    void setTapHandler(std::function<void(CGPoint)> handler) { tapHandler_ = std::move(handler); }

    // A touch down and up at a point of the window; false when nothing took it.
    bool tapAt(CGPoint point);
    // The part of the view a person can see, in the window's points: cut by every ancestor
    // that clips and by the window. False (with the reason) when the view is hidden, off
    // screen, or scrolled or clipped out of sight.
    bool visibleRect(const UIView* view, CGRect* rect, std::string* error = nullptr);
    // A tap on the view's visible part: its middle, or where something lies over the middle,
    // a part still showing. False (with the reason) when nothing of the view shows, or when a
    // touch there would reach another view than it (or, for a view that takes no touches,
    // than its nearest ancestor that does).
    bool tapView(const UIView* view, std::string* error = nullptr);
    // Down at one point, moves in steps, up at the other.
    bool drag(CGPoint from, CGPoint to, int steps = 10);
    // A quick drag: a flick of five frames.
    bool swipe(CGPoint from, CGPoint to);
    // Down, held still for the press (the program's seconds, the main run loop running
    // meanwhile, so a long press begins), then moved in steps and lifted at the end.
    bool longPressAndDrag(CGPoint from, CGPoint to, int steps = 10, double pressSeconds = 0.6);

    // The same in pieces, for gestures a test shapes itself.
    bool touchDown(CGPoint point);
    void moveTo(CGPoint point, int steps = 1);
    // The finger stays still while the main run loop runs for the program's seconds.
    void hold(double seconds);
    void touchUp();
    void cancelTouch();

    // Keyboard input for the first responder, one character at a time as keys would send
    // it ("\n" is the return key); false when no responder takes text.
    bool typeText(const std::string& text);
    bool pressReturn();
    bool backspace();
    // A mouse wheel over a point: the scroll view under it moves by the points given.
    bool scroll(CGPoint at, double dx, double dy);

private:
    UIWindow& window_;
    std::function<void(CGPoint)> tapHandler_;
    CGPoint at_;
    double clock_ = 0;
};
