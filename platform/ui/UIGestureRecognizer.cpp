#include "platform/ui/UIGestureRecognizer.h"

#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr double kSlop = 10;

double distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

UIGestureRecognizer::UIGestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void UIGestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void UIGestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed))
        setState(UIGestureRecognizerState::Cancelled);
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    if (!touch_) return CGPointZero;
    return touch_->locationInView(view);
}

void UIGestureRecognizer::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    if (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed)
        setState(UIGestureRecognizerState::Cancelled);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UIGestureRecognizer::reset() {
    state_ = UIGestureRecognizerState::Possible;
    touch_ = nullptr;
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    if (state == UIGestureRecognizerState::Began && state_ == UIGestureRecognizerState::Possible) {
        auto delegate = delegate_.lock();
        if (delegate && !delegate->gestureRecognizerShouldBegin(*this)) {
            state_ = UIGestureRecognizerState::Failed;
            return;
        }
    }
    if (state == UIGestureRecognizerState::Ended && state_ == UIGestureRecognizerState::Possible) {
        auto delegate = delegate_.lock();
        if (delegate && !delegate->gestureRecognizerShouldBegin(*this)) {
            state_ = UIGestureRecognizerState::Failed;
            return;
        }
    }
    state_ = state;
    if (state == UIGestureRecognizerState::Failed || state == UIGestureRecognizerState::Possible) return;
    auto keep = weak_from_this().lock();
    for (const auto& action : std::vector<Action>(actions_)) action(*this);
}

void UITapGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    touch_ = *touches.begin();
    start_ = touch_->locationInView(nullptr);
}

void UITapGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty() || state() != UIGestureRecognizerState::Possible) return;
    if (distance((*touches.begin())->locationInView(nullptr), start_) > kSlop) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty() || state() != UIGestureRecognizerState::Possible) return;
    UITouch* touch = *touches.begin();
    if (distance(touch->locationInView(nullptr), start_) > kSlop) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    if (touch->tapCount() >= tapsRequired_) setState(UIGestureRecognizerState::Recognized);
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const {
    if (!touch_) return CGPointZero;
    CGPoint now = touch_->locationInView(nullptr);
    CGPoint delta{now.x - start_.x, now.y - start_.y};
    if (!view) return delta;
    // Differences of points: the view's scale and rotation apply, not its position.
    CGPoint origin = view->convertPointFromView(CGPointZero, nullptr);
    CGPoint moved = view->convertPointFromView(delta, nullptr);
    return {moved.x - origin.x, moved.y - origin.y};
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view) {
    if (!touch_) return;
    CGPoint now = touch_->locationInView(nullptr);
    CGPoint inWindow = translation;
    if (view) {
        CGPoint origin = view->convertPointToView(CGPointZero, nullptr);
        CGPoint moved = view->convertPointToView(translation, nullptr);
        inWindow = {moved.x - origin.x, moved.y - origin.y};
    }
    start_ = {now.x - inWindow.x, now.y - inWindow.y};
}

void UIPanGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    touch_ = *touches.begin();
    start_ = touch_->locationInView(nullptr);
}

void UIPanGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    if (state() == UIGestureRecognizerState::Possible) {
        if (distance((*touches.begin())->locationInView(nullptr), start_) > kSlop) setState(UIGestureRecognizerState::Began);
    } else if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
        setState(UIGestureRecognizerState::Changed);
    }
}

void UIPanGestureRecognizer::touchesEnded(const std::set<UITouch*>&, UIEvent*) {
    if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed)
        setState(UIGestureRecognizerState::Ended);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UILongPressGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    touch_ = *touches.begin();
    start_ = touch_->locationInView(nullptr);
    unsigned press = ++press_;
    std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
    DispatchQueue::main()->after(minimumPressDuration_, [weak, press] {
        auto self = std::static_pointer_cast<UILongPressGestureRecognizer>(weak.lock());
        if (!self || self->press_ != press || !self->touch_ || self->state() != UIGestureRecognizerState::Possible) return;
        self->setState(UIGestureRecognizerState::Began);
        // The window cancels the view's touch once a recogniser has begun.
        if (UIView* view = self->view())
            if (UIWindow* window = view->window()) window->recognizerBegan();
    });
}

void UILongPressGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    if (state() == UIGestureRecognizerState::Possible) {
        if (distance((*touches.begin())->locationInView(nullptr), start_) > allowableMovement_)
            setState(UIGestureRecognizerState::Failed);
    } else if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
        setState(UIGestureRecognizerState::Changed);
    }
}

void UILongPressGestureRecognizer::touchesEnded(const std::set<UITouch*>&, UIEvent*) {
    if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed)
        setState(UIGestureRecognizerState::Ended);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UILongPressGestureRecognizer::reset() {
    ++press_;
    UIGestureRecognizer::reset();
}
