#pragma once

// Gesture recognisers: they see a touch before its view and, once recognised, call their
// actions and (by default) cancel the touch in the view. Tap and pan are here; others
// derive from the base the same way.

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
    UIView* view_ = nullptr;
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

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    CGPoint start_;  // in the window
};
