/*
 * Tracks one touch per recogniser and turns its moves, timing and end into state changes. Each
 * subclass notes where the touch began, in window coordinates, and decides from distance and time
 * when to call setState(). That method is the common gate: it asks the delegate and then the
 * window before a gesture starts, and runs the actions afterwards. reset() returns a recogniser to
 * Possible and drops its touch, which must happen before it can recognise again.
 */
#include "platform/ui/UIGestureRecognizer.h"

#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace {

// Shared by tap, pan and swipe; the long press has its own adjustable limit. Comparisons against
// it are strict, so a move of (6, 8), exactly 10 points, is still within it.
constexpr double kSlop = 10;

double distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

UIGestureRecognizer::UIGestureRecognizer(Action action) {
    // An empty function is left out because calling one throws.
    if (action) actions_.push_back(std::move(action));
}

void UIGestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other) {
    // A recogniser waiting for itself to fail could not begin. Others are held weakly, so a
    // requirement doesn't keep its recogniser alive.
    if (!other || other.get() == this) return;
    requiredToFail_.push_back(other);
}

std::vector<std::shared_ptr<UIGestureRecognizer>> UIGestureRecognizer::failureRequirements() const {
    std::vector<std::shared_ptr<UIGestureRecognizer>> out;
    for (const auto& weak : requiredToFail_)
        if (auto r = weak.lock()) out.push_back(r);
    return out;
}

// One consenting delegate is enough. Each is asked with its own recogniser as the first argument.
bool UIGestureRecognizer::canRecognizeSimultaneously(UIGestureRecognizer& a, UIGestureRecognizer& b) {
    if (auto d = a.delegate_.lock())
        if (d->shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b)) return true;
    if (auto d = b.delegate_.lock())
        if (d->shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a)) return true;
    return false;
}

// Turning it off in the middle of a gesture cancels it and runs the actions, which already see it
// as disabled. A recogniser still in Possible keeps that state.
void UIGestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed))
        setState(UIGestureRecognizerState::Cancelled);
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    if (!touch_) return CGPointZero;
    return touch_->locationInView(view);
}

// A gesture that had begun reports Cancelled to its actions; one still undecided fails without
// calling them.
void UIGestureRecognizer::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    if (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed)
        setState(UIGestureRecognizerState::Cancelled);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UIGestureRecognizer::reset() {
    // Written directly rather than through setState(), so no delegate, window or action is
    // involved.
    state_ = UIGestureRecognizerState::Possible;
    touch_ = nullptr;
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    // Leaving Possible for Began (continuous gestures) or Ended (discrete ones, as Recognized is
    // the same value) counts as starting, and only then may the delegate or the window refuse. A
    // refusal becomes Failed and no action runs, so callers can't assume that the state they asked
    // for was taken.
    bool starting = state_ == UIGestureRecognizerState::Possible &&
                    (state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Ended);
    UIWindow* window = view_ ? view_->window() : nullptr;
    if (starting) {
        auto delegate = delegate_.lock();
        if (delegate && !delegate->gestureRecognizerShouldBegin(*this)) {
            state_ = UIGestureRecognizerState::Failed;
            return;
        }
        if (window && !window->recognizerMayBegin(*this)) {
            state_ = UIGestureRecognizerState::Failed;
            return;
        }
    }
    state_ = state;
    if (state == UIGestureRecognizerState::Failed || state == UIGestureRecognizerState::Possible) return;
    // Holds the recogniser while its actions run, in case one of them drops the last other
    // reference. lock() gives null, where shared_from_this() would throw, for a recogniser not
    // owned by a shared_ptr.
    auto keep = weak_from_this().lock();
    // The window settles the competing recognisers before any action runs.
    if (starting && window) window->recognizerDidBegin(*this);
    // Runs over a copy because an action may call addTarget(), which can move the vector's
    // storage.
    for (const auto& action : std::vector<Action>(actions_)) action(*this);
}

void UITapGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    touch_ = *touches.begin();
    // Window coordinates keep the distance independent of the view's own movement or scale during
    // the touch.
    start_ = touch_->locationInView(nullptr);
}

void UITapGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty() || state() != UIGestureRecognizerState::Possible) return;
    if (distance((*touches.begin())->locationInView(nullptr), start_) > kSlop) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty() || state() != UIGestureRecognizerState::Possible) return;
    UITouch* touch = *touches.begin();
    // Checked again because the touch may end at a place that no move reported.
    if (distance(touch->locationInView(nullptr), start_) > kSlop) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    // With two taps required, the first ends with a count of 1 and the state stays Possible rather
    // than Failed.
    if (touch->tapCount() >= tapsRequired_) setState(UIGestureRecognizerState::Recognized);
}

// Converts both the zero point and the delta, then subtracts. For a view at (100, 50) drawn at
// twice its size, with its bounds at zero, a window delta of (20, 0) gives (-40, -25) minus (-50,
// -25), which is (10, 0).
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

// Moves the starting point so that translationInView() now returns the given value: with the touch
// at (150, 80), a translation of (30, 0) puts the start at (120, 80). The samples are untouched,
// so the velocity doesn't change.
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

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* view) const {
    if (samples_.size() < 2) return CGPointZero;
    const Sample& last = samples_.back();
    // The oldest sample of the last tenth of a second, and at least the one before the last.
    std::size_t first = samples_.size() - 2;
    while (first > 0 && last.time - samples_[first - 1].time <= 0.1) --first;
    // With samples at 0, 0.08, 0.12 and 0.16 seconds this is the one at 0.08, so 16 points
    // travelled since then give 200 points per second. After a long pause the last two samples are
    // used however far apart they are.
    const Sample& from = samples_[first];
    double dt = last.time - from.time;
    // Samples with equal timestamps would otherwise divide by zero.
    if (dt <= 0) return CGPointZero;
    CGPoint delta{(last.point.x - from.point.x) / dt, (last.point.y - from.point.y) / dt};
    if (!view) return delta;
    CGPoint origin = view->convertPointFromView(CGPointZero, nullptr);
    CGPoint moved = view->convertPointFromView(delta, nullptr);
    return {moved.x - origin.x, moved.y - origin.y};
}

void UIPanGestureRecognizer::record(UITouch* touch) {
    samples_.push_back({touch->timestamp(), touch->locationInView(nullptr)});
    // Keeps the newest 16 samples; when moves come very quickly they may span less than the tenth
    // of a second.
    if (samples_.size() > 16) samples_.erase(samples_.begin());
}

void UIPanGestureRecognizer::reset() {
    samples_.clear();
    UIGestureRecognizer::reset();
}

void UIPanGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    touch_ = *touches.begin();
    start_ = touch_->locationInView(nullptr);
    samples_.clear();
    record(touch_);
}

void UIPanGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    // Recorded before the state changes, so an action asking for the velocity gets this move
    // included.
    record(*touches.begin());
    if (state() == UIGestureRecognizerState::Possible) {
        // The start isn't moved when the pan begins, so the first action normally sees a
        // translation of more than 10 points rather than zero.
        if (distance((*touches.begin())->locationInView(nullptr), start_) > kSlop) setState(UIGestureRecognizerState::Began);
    } else if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
        setState(UIGestureRecognizerState::Changed);
    }
}

void UIPanGestureRecognizer::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    // The lifting point counts as a sample too: a finger that rests for 0.3 seconds and lifts on
    // the spot ends with a velocity of zero.
    if (!touches.empty()) record(*touches.begin());
    if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed)
        setState(UIGestureRecognizerState::Ended);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UILongPressGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    touch_ = *touches.begin();
    start_ = touch_->locationInView(nullptr);
    // The timer below is not cancelled when the touch ends. It carries this number instead, and a
    // later touch or a reset raises press_, so an old timer finds a mismatch and does nothing.
    unsigned press = ++press_;
    // The timer holds a weak reference so that a pending press doesn't keep the recogniser alive.
    std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
    DispatchQueue::main()->after(minimumPressDuration_, [weak, press] {
        auto self = std::static_pointer_cast<UILongPressGestureRecognizer>(weak.lock());
        if (!self || self->press_ != press || !self->touch_ || self->state() != UIGestureRecognizerState::Possible) return;
        // Beginning makes the window cancel the view's touch and settle the other recognisers.
        self->setState(UIGestureRecognizerState::Began);
    });
}

void UILongPressGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    if (state() == UIGestureRecognizerState::Possible) {
        // The limit applies only while waiting; once the press has begun, the finger may travel
        // any distance.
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
    // Makes any timer still pending stale before the state returns to Possible, which that timer
    // would otherwise accept.
    ++press_;
    UIGestureRecognizer::reset();
}

// Swipe ---------------------------------------------------------------------------------------

namespace {

constexpr double kSwipeDistance = 50;
constexpr double kSwipeDuration = 0.5;

}  // namespace

void UISwipeGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    touch_ = *touches.begin();
    start_ = touch_->locationInView(nullptr);
    startTime_ = touch_->timestamp();
}

void UISwipeGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty() || state() != UIGestureRecognizerState::Possible) return;
    UITouch* touch = *touches.begin();
    CGPoint p = touch->locationInView(nullptr);
    double dx = p.x - start_.x, dy = p.y - start_.y;
    // Time is tested before distance, so a move that reaches 50 points after 0.6 seconds fails.
    if (touch->timestamp() - startTime_ > kSwipeDuration) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    // The travel as one direction sees it: along is positive when heading that way, across is the
    // sideways drift. Window y grows downwards, so up is -dy.
    struct Way {
        unsigned flag;
        double along, across;
    };
    const Way ways[] = {{UISwipeGestureRecognizerDirectionRight, dx, dy},
                        {UISwipeGestureRecognizerDirectionLeft, -dx, dy},
                        {UISwipeGestureRecognizerDirectionUp, -dy, dx},
                        {UISwipeGestureRecognizerDirectionDown, dy, dx}};
    bool stillPossible = false;
    for (const Way& way : ways) {
        if (!(direction_ & way.flag)) continue;
        // Drift may reach 10 points or half the travel, whichever is more. Going right by 60, a
        // drift of 25 passes (limit 30) and one of 35 doesn't; after 12 points the limit is still
        // 10.
        bool straight = std::fabs(way.across) <= std::max(kSlop, way.along / 2);
        if (way.along >= kSwipeDistance && straight) {
            setState(UIGestureRecognizerState::Recognized);
            return;
        }
        // Less than 10 points backwards is tolerated, so a slight wobble at the start doesn't rule
        // a direction out. The swipe fails only when no permitted direction remains.
        if (straight && way.along > -kSlop) stillPossible = true;
    }
    if (!stillPossible) setState(UIGestureRecognizerState::Failed);
}

void UISwipeGestureRecognizer::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (state() != UIGestureRecognizerState::Possible) return;
    // The final position goes through the same test as a move, so a swipe that reaches its
    // distance just as the finger lifts is still recognised.
    touchesMoved(touches, event);
    if (state() == UIGestureRecognizerState::Possible) setState(UIGestureRecognizerState::Failed);
}
