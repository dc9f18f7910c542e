#pragma once

// Touches and typing as a person makes them, for tests, scripts and the window shell:
// every touch goes into the window and through hit testing, recognisers and controls.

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
    // A tap in the middle of the view's visible part. False (with the reason) when the view
    // is not on screen or something else lies over that point.
    bool tapView(const UIView* view, std::string* error = nullptr);
    // Down at one point, moves in steps, up at the other.
    bool drag(CGPoint from, CGPoint to, int steps = 10);
    // Keyboard input for the first responder; false when no responder takes text.
    bool typeText(const std::string& text);
    bool backspace();

private:
    UIWindow& window_;
    std::function<void(CGPoint)> tapHandler_;
};
