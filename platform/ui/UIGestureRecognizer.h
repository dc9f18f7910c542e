#pragma once

// Gesture recognisers: they see a touch before its view and, once recognised, call their
// actions and (by default) cancel the touch in the view. The window arbitrates between the
// recognisers of one touch: once one begins, the others still deciding fail unless a
// delegate lets the two recognise together; one that must wait for another to fail fails
// itself when that other has not failed by the time it would begin.

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/graphics/CGGeometry.h"

class UIView;
class UITouch;
class UIEvent;
class UIGestureRecognizer;

enum class UIGestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) { return true; }
    virtual bool shouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) { return true; }
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer,
                                                                    UIGestureRecognizer& other) {
        return false;
    }
};

class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    using Action = std::function<void(UIGestureRecognizer& recognizer)>;

    explicit UIGestureRecognizer(Action action = {});
    virtual ~UIGestureRecognizer() = default;

    void addTarget(Action action);
    UIView* view() const { return view_; }
    UIGestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    std::weak_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UIGestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Where the touch is, in a view's coordinates (the window's for nullptr).
    CGPoint locationInView(const UIView* view) const;
    // 1 while a touch is tracked, else 0.
    int numberOfTouches() const { return touch_ ? 1 : 0; }
    // This recogniser may begin only once the other has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other);
    std::vector<std::shared_ptr<UIGestureRecognizer>> failureRequirements() const;
    // What the delegates say about recognising the two at once.
    static bool canRecognizeSimultaneously(UIGestureRecognizer& a, UIGestureRecognizer& b);

    // Driven by the window.
    virtual void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {}
    virtual void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {}
    virtual void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {}
    virtual void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void reset();

protected:
    // Moves the state; Began, Changed, Ended (Recognized) and Cancelled call the actions.
    void setState(UIGestureRecognizerState state);
    UITouch* touch_ = nullptr;

private:
    friend class UIView;
    friend class UIWindow;
    // The window's verdict when another recogniser took the touch.
    void fail() { state_ = UIGestureRecognizerState::Failed; }

    UIView* view_ = nullptr;
    std::vector<std::weak_ptr<UIGestureRecognizer>> requiredToFail_;
    std::vector<Action> actions_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
};

// Recognised when a touch ends near where it began (within 10 points), the given number of
// times in a row.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = std::max(1, taps); }

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    int tapsRequired_ = 1;
    CGPoint start_;
};

// Begins once the touch has stayed down (within 10 points) for the minimum press duration,
// measured on the run loop under the time scale; changes with each move; ends with the touch.
class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = std::max(0.0, seconds); }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void reset() override;

private:
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    CGPoint start_;
    // Tells a pending timer which press it belongs to.
    unsigned press_ = 0;
};

// Begins once the touch has moved 10 points; changes with each move; ends with the touch.
class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    // How far the touch moved since the pan began, in a view's coordinates.
    CGPoint translationInView(const UIView* view) const;
    void setTranslation(CGPoint translation, const UIView* view);
    // Points per second over the last tenth of a second of moves, in a view's coordinates
    // (the window's for nullptr); the touches' timestamps give the time.
    CGPoint velocityInView(const UIView* view) const;

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void reset() override;

private:
    struct Sample {
        double time;
        CGPoint point;  // in the window
    };
    void record(UITouch* touch);

    CGPoint start_;  // in the window
    std::vector<Sample> samples_;
};

enum UISwipeGestureRecognizerDirection : unsigned {
    UISwipeGestureRecognizerDirectionRight = 1 << 0,
    UISwipeGestureRecognizerDirectionLeft = 1 << 1,
    UISwipeGestureRecognizerDirectionUp = 1 << 2,
    UISwipeGestureRecognizerDirectionDown = 1 << 3,
};

// Recognised (a discrete gesture) once the touch has travelled 50 points in one of the
// permitted directions, mostly straight (sideways at most half as far), within half a
// second by the touches' timestamps; a touch that heads elsewhere first, or ends short, fails.
class UISwipeGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    unsigned direction_ = UISwipeGestureRecognizerDirectionRight;
    CGPoint start_;
    double startTime_ = 0;
};
