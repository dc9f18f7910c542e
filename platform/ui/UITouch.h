#pragma once

// One finger (or the mouse) on the screen, and the event that carries it.

#include <memory>
#include <set>

#include "platform/graphics/CGGeometry.h"

class UIView;
class UIWindow;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class UITouch {
public:
    UITouchPhase phase() const { return phase_; }
    // The view hit when the touch began; it keeps every later phase.
    UIView* view() const { return view_.lock().get(); }
    UIWindow* window() const { return window_; }
    int tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;

private:
    friend class UIWindow;
    UITouchPhase phase_ = UITouchPhase::Began;
    std::weak_ptr<UIView> view_;
    UIWindow* window_ = nullptr;
    CGPoint location_;  // in the window
    CGPoint previous_;
    int tapCount_ = 1;
    double timestamp_ = 0;
};

class UIEvent {
public:
    explicit UIEvent(std::set<UITouch*> touches) : touches_(std::move(touches)) {}
    const std::set<UITouch*>& allTouches() const { return touches_; }

private:
    std::set<UITouch*> touches_;
};
