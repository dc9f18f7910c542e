#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr double kAnimatedScrollSeconds = 0.3;
constexpr double kPageSnapSeconds = 0.3;
// Below this speed (points per second) a paging drag settles on the nearest page.
constexpr double kFlickSpeed = 200;

std::size_t& movingCount() {
    static std::size_t count = 0;
    return count;
}

double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }
double easeInOut(double t) { return t * t * (3 - 2 * t); }

double pageTarget(double offset, double startOffset, double pageSize, double velocity) {
    if (pageSize <= 0) return offset;
    double position = offset / pageSize;
    double startPage = std::round(startOffset / pageSize);
    double page = std::fabs(velocity) < kFlickSpeed ? std::round(position)
                  : velocity > 0                   ? std::ceil(position)
                                                   : std::floor(position);
    // A flick turns at most one page from where the drag began.
    page = std::clamp(page, startPage - 1, startPage + 1);
    return page * pageSize;
}

}  // namespace

// The scroll view's own pan: it fails at once when the finger first heads along an axis the
// view cannot scroll, so a sideways swipe on a list reaches the list's other recognisers.
class UIScrollViewPan : public UIPanGestureRecognizer {
public:
    explicit UIScrollViewPan(UIScrollView* owner)
        : UIPanGestureRecognizer([owner](UIGestureRecognizer& r) {
              if (r.view() == owner) owner->panned(static_cast<UIPanGestureRecognizer&>(r));
          }),
          owner_(owner) {}

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override {
        owner_->tracking_ = true;
        owner_->stopScrolling();
        UIPanGestureRecognizer::touchesBegan(touches, event);
    }

    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override {
        if (state() == UIGestureRecognizerState::Possible && !touches.empty()) {
            CGPoint t = translationInView(nullptr);
            if (std::hypot(t.x, t.y) > 10) {
                bool horizontal = std::fabs(t.x) > std::fabs(t.y);
                bool can = horizontal ? owner_->canScrollHorizontally() : owner_->canScrollVertically();
                if (!can || !owner_->isScrollEnabled()) {
                    setState(UIGestureRecognizerState::Failed);
                    return;
                }
            }
        }
        UIPanGestureRecognizer::touchesMoved(touches, event);
    }

    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override {
        bool dragged = state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed;
        UIPanGestureRecognizer::touchesEnded(touches, event);
        owner_->tracking_ = false;
        // A paging view stopped between pages by a touch settles on the nearest one.
        if (!dragged && owner_->isPagingEnabled()) {
            CGPoint target = owner_->restingOffset(CGPointZero);
            if (target != owner_->contentOffset()) owner_->startMotion(target, kPageSnapSeconds, true);
        }
    }

    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override {
        UIPanGestureRecognizer::touchesCancelled(touches, event);
        owner_->tracking_ = false;
    }

private:
    UIScrollView* owner_;
};

UIScrollView::UIScrollView(CGRect frame) : UIView(frame) {
    setClipsToBounds(true);
    pan_ = std::make_shared<UIScrollViewPan>(this);
    addGestureRecognizer(pan_);
}

UIScrollView::~UIScrollView() {
    if (link_) {
        link_->invalidate();
        --movingCount();
    }
}

std::size_t UIScrollView::scrollingCount() { return movingCount(); }

bool UIScrollView::holdsItsOffset() const { return dragging_ || decelerating_ || link_; }

// A view scrolled within its content stays within it when its size changes (a turn, a bar
// that went): taller, it shows the content's end, not the empty room past it. An offset a
// caller put past the end, and one a finger or a motion holds, stay where they are.
void UIScrollView::setFrame(CGRect frame) {
    const bool within = clamped(contentOffset()) == contentOffset();
    const CGSize before = bounds().size;
    UIView::setFrame(frame);
    if (!within || bounds().size == before || holdsItsOffset()) return;
    const CGPoint fixed = clamped(contentOffset());
    if (fixed != contentOffset()) setContentOffset(fixed);
}

void UIScrollView::setBounds(CGRect bounds) {
    CGPoint old = contentOffset();
    const bool within = clamped(old) == old;
    const CGSize before = this->bounds().size;
    UIView::setBounds(bounds);
    if (within && this->bounds().size != before && !holdsItsOffset()) {
        const CGPoint fixed = clamped(contentOffset());
        if (fixed != contentOffset()) UIView::setBounds({fixed, this->bounds().size});
    }
    if (contentOffset() == old) return;
    setNeedsLayout();
    contentOffsetDidChange();
    if (auto delegate = delegate_.lock()) delegate->scrollViewDidScroll(*this);
}

void UIScrollView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    setBounds({offset, b.size});
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    stopScrolling();
    if (!animated || offset == contentOffset()) {
        setContentOffset(offset);
        return;
    }
    startMotion(offset, kAnimatedScrollSeconds, false);
}

void UIScrollView::setContentSize(CGSize size) {
    if (contentSize_ == size) return;
    contentSize_ = size;
    setNeedsLayout();
}

UIEdgeInsets UIScrollView::contentInset() const {
    UIEdgeInsets inset = contentInset_;
    inset.bottom = std::max(inset.bottom, keysCover_);
    return inset;
}

void UIScrollView::setContentInset(UIEdgeInsets inset) {
    if (inset == contentInset_) return;
    contentInset_ = inset;
    setNeedsLayout();
}

UIEdgeInsets UIScrollView::scrollIndicatorInsets() const {
    UIEdgeInsets insets = indicatorInsets_;
    insets.bottom = std::max(insets.bottom, keysCover_);
    return insets;
}

// Keys -----------------------------------------------------------------------------------------

void UIScrollView::setKeysFrame(std::optional<CGRect> keys) {
    keys_ = keys;
    keptFor_.reset();
    keysCover_ = coveredByKeys();
    setNeedsLayout();
    if (keys_) return;
    // Their room given back whole: an offset left in it comes back to the content's end, so a
    // drag can take the view back to its start.
    const CGPoint offset = contentOffset();
    const double lowest = maximumContentOffset().y;
    if (offset.y > lowest) setContentOffset(CGPointMake(offset.x, lowest));
}

double UIScrollView::coveredByKeys() const {
    if (!keys_ || !window()) return 0;
    // In window coordinates, as the keys' frame is. Content that ends above the keys unscrolled
    // needs no room of theirs (read unscrolled, so that no scroll changes it).
    const CGRect shown = convertRectToView(bounds(), nullptr);
    const double contentEnd = double(float(CGRectGetMinY(shown) + contentInset_.top + contentSize_.height));
    if (keys_->origin.y >= contentEnd) return 0;
    // The keys cover only what of the view lies below their top: a form in a popover ends above
    // the bottom of the screen.
    return std::clamp(CGRectGetMaxY(shown) - std::max(keys_->origin.y, CGRectGetMinY(shown)), 0.0, keys_->size.height);
}

void UIScrollView::layoutSubviews() {
    UIView::layoutSubviews();
    // A turn, or a new place on the screen, moves the keys over the view or off it.
    keysCover_ = coveredByKeys();
    if (!keys_) return;
    const std::tuple<CGSize, CGRect, double> now{bounds().size, *keys_, contentSize_.height};
    if (keptFor_ != now && keepTypingInView()) keptFor_ = now;
}

UIView* UIScrollView::typedView() const {
    UIWindow* shown = window();
    auto* typed = shown ? dynamic_cast<UIView*>(shown->firstResponder()) : nullptr;
    return typed && (typed == this || typed->isDescendantOfView(this)) ? typed : nullptr;
}

std::optional<CGRect> UIScrollView::typingRect() {
    UIView* typed = typedView();
    if (!typed) return std::nullopt;
    auto* text = dynamic_cast<UIScrollView*>(typed);
    const std::optional<CGRect> line = text ? text->typingLineRect() : std::nullopt;
    if (typed == this) return line;
    const UIEdgeInsets inset = contentInset();
    const double room = bounds().size.height - inset.top - inset.bottom;
    // The view that holds it here (a box with its caption) shows with it where both fit.
    UIView* holder = typed;
    while (holder->superview() != this) holder = holder->superview();
    if (holder != typed) {
        const CGRect group = holder->convertRectToView(holder->bounds(), this);
        if (group.size.height <= room) return group;
    }
    const CGRect whole = typed->convertRectToView(typed->bounds(), this);
    if (!line || whole.size.height <= room) return whole;
    return text->convertRectToView(*line, this);
}

bool UIScrollView::keepTypingInView() {
    // A text view inside shows its caret's line within itself first.
    auto* inner = dynamic_cast<UIScrollView*>(typedView());
    if (inner && inner != this)
        if (const std::optional<CGRect> line = inner->typingLineRect()) inner->scrollRectToVisible(*line, false);
    const std::optional<CGRect> typed = typingRect();
    if (!typed) return false;
    scrollRectToVisible(*typed, false);
    return true;
}

void UIScrollView::typingMoved() {
    for (UIView* view = superview(); view; view = view->superview())
        if (auto* holder = dynamic_cast<UIScrollView*>(view); holder && holder->keys_) holder->keepTypingInView();
}

void UIScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    if (!enabled) stopScrolling();
}

CGPoint UIScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

CGPoint UIScrollView::maximumContentOffset() const {
    CGPoint low = minimumContentOffset();
    CGSize size = bounds().size;
    const UIEdgeInsets inset = contentInset();
    return {std::max(low.x, contentSize_.width + inset.right - size.width),
            std::max(low.y, contentSize_.height + inset.bottom - size.height)};
}

bool UIScrollView::canScrollHorizontally() const {
    if (!scrollEnabled_) return false;
    return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool UIScrollView::canScrollVertically() const {
    if (!scrollEnabled_) return false;
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

CGPoint UIScrollView::clamped(CGPoint offset) const {
    CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
    // Within what the insets leave in view: the keys' inset covers the bottom.
    const UIEdgeInsets inset = contentInset();
    const CGRect visible = UIEdgeInsetsInsetRect(bounds(), inset);
    CGPoint shown = visible.origin;
    if (CGRectGetMaxX(rect) > CGRectGetMaxX(visible)) shown.x = CGRectGetMaxX(rect) - visible.size.width;
    if (rect.origin.x < shown.x) shown.x = rect.origin.x;
    if (CGRectGetMaxY(rect) > CGRectGetMaxY(visible)) shown.y = CGRectGetMaxY(rect) - visible.size.height;
    if (rect.origin.y < shown.y) shown.y = rect.origin.y;
    setContentOffset(clamped({shown.x - inset.left, shown.y - inset.top}), animated);
}

bool UIScrollView::scrollByWheel(double dx, double dy) {
    if (!scrollEnabled_) return false;
    CGPoint now = contentOffset();
    CGPoint want{canScrollHorizontally() ? now.x + dx : now.x, canScrollVertically() ? now.y + dy : now.y};
    CGPoint to = clamped(want);
    // An offset code put outside the content is not pulled back by the wheel.
    if (!canScrollHorizontally()) to.x = now.x;
    if (!canScrollVertically()) to.y = now.y;
    if (to == now) return false;
    stopScrolling();
    setContentOffset(to);
    return true;
}

// Dragging ------------------------------------------------------------------------------------

void UIScrollView::panned(UIPanGestureRecognizer& pan) {
    auto delegate = delegate_.lock();
    switch (pan.state()) {
    case UIGestureRecognizerState::Began:
        stopScrolling();
        dragStartOffset_ = contentOffset();
        dragging_ = true;
        if (delegate) delegate->scrollViewWillBeginDragging(*this);
        [[fallthrough]];
    case UIGestureRecognizerState::Changed: {
        CGPoint t = pan.translationInView(this);
        if (directionalLock_) (std::fabs(t.x) > std::fabs(t.y) ? t.y : t.x) = 0;
        CGPoint want{dragStartOffset_.x - (canScrollHorizontally() ? t.x : 0),
                     dragStartOffset_.y - (canScrollVertically() ? t.y : 0)};
        CGPoint to = clamped(want);
        if (!canScrollHorizontally()) to.x = contentOffset().x;
        if (!canScrollVertically()) to.y = contentOffset().y;
        setContentOffset(to);
        break;
    }
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled: {
        CGPoint finger = pan.state() == UIGestureRecognizerState::Ended ? pan.velocityInView(this) : CGPointZero;
        CGPoint velocity{canScrollHorizontally() ? -finger.x : 0, canScrollVertically() ? -finger.y : 0};
        CGPoint target = restingOffset(velocity);
        if (delegate) delegate->scrollViewWillEndDragging(*this, velocity, &target);
        dragging_ = false;
        bool willDecelerate = target != contentOffset();
        if (delegate) delegate->scrollViewDidEndDragging(*this, willDecelerate);
        if (willDecelerate) {
            double distance = std::hypot(target.x - contentOffset().x, target.y - contentOffset().y);
            double seconds = pagingEnabled_ ? kPageSnapSeconds : std::clamp(0.25 + distance / 1500, 0.25, 2.0);
            startMotion(target, seconds, true);
        }
        break;
    }
    default: break;
    }
}

// Where a drag released with this content velocity comes to rest.
CGPoint UIScrollView::restingOffset(CGPoint velocity) const {
    CGPoint now = contentOffset();
    if (pagingEnabled_) {
        CGSize page = bounds().size;
        CGPoint start = dragging_ || tracking_ ? dragStartOffset_ : now;
        CGPoint target{canScrollHorizontally() ? pageTarget(now.x, start.x, page.width, velocity.x) : now.x,
                       canScrollVertically() ? pageTarget(now.y, start.y, page.height, velocity.y) : now.y};
        CGPoint c = clamped(target);
        return {canScrollHorizontally() ? c.x : now.x, canScrollVertically() ? c.y : now.y};
    }
    // The content slides on as the deceleration rate takes its speed down, per millisecond.
    double rate = std::clamp(decelerationRate_, 0.5, 0.9999);
    double glide = -1 / (1000 * std::log(rate));
    CGPoint target = clamped({now.x + velocity.x * glide, now.y + velocity.y * glide});
    return {canScrollHorizontally() ? target.x : now.x, canScrollVertically() ? target.y : now.y};
}

// Motion -------------------------------------------------------------------------------------

void UIScrollView::startMotion(CGPoint target, double seconds, bool decelerating) {
    stopScrolling();
    std::weak_ptr<UIScrollView> weak;
    try {
        weak = std::static_pointer_cast<UIScrollView>(shared_from_this());
    } catch (const std::bad_weak_ptr&) {
    }
    motionFrom_ = contentOffset();
    motionTo_ = target;
    motionFrames_ = std::max(1, int(std::lround(seconds * 60)));
    motionFrame_ = 0;
    motionDecelerates_ = decelerating;
    if (decelerating) {
        decelerating_ = true;
        if (auto delegate = delegate_.lock()) delegate->scrollViewWillBeginDecelerating(*this);
    }
    if (weak.expired()) {
        // Not held by anyone who could see frames: arrive at once.
        setContentOffset(target);
        endMotion(true);
        return;
    }
    link_ = CADisplayLink::displayLinkWithTarget([weak](CADisplayLink&) {
        if (auto self = weak.lock()) self->step();
    });
    ++movingCount();
    link_->addToRunLoop(RunLoop::main(), NSRunLoopCommonModes);
}

void UIScrollView::step() {
    if (!link_) return;
    ++motionFrame_;
    double t = double(motionFrame_) / motionFrames_;
    double k = motionDecelerates_ ? easeOut(t) : easeInOut(t);
    CGPoint at = motionFrame_ >= motionFrames_ ? motionTo_
                                               : CGPoint{motionFrom_.x + (motionTo_.x - motionFrom_.x) * k,
                                                         motionFrom_.y + (motionTo_.y - motionFrom_.y) * k};
    setContentOffset(at);
    if (motionFrame_ >= motionFrames_) endMotion(true);
}

void UIScrollView::endMotion(bool notify) {
    if (link_) {
        link_->invalidate();
        link_.reset();
        --movingCount();
    }
    bool wasDecelerating = decelerating_;
    decelerating_ = false;
    if (!notify) return;
    auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) {
        if (motionDecelerates_ && wasDecelerating) delegate->scrollViewDidEndDecelerating(*this);
        else if (!motionDecelerates_) delegate->scrollViewDidEndScrollingAnimation(*this);
    }
}

void UIScrollView::stopScrolling() {
    if (!link_ && !decelerating_) return;
    endMotion(false);
}
