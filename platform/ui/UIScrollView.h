#pragma once

// A view that shows a part of larger content: the content offset is the bounds' origin.
// It scrolls by a drag (its own pan recogniser), by the mouse wheel and by code; a drag
// that ends while moving decelerates to rest, and with paging on it comes to rest on a
// whole page (a multiple of the bounds). Motion after a drag and animated offsets run one
// step per display frame on the main run loop, in the program's time, so the time scale
// shortens them and their end point does not depend on the machine's speed. Offsets reached
// by touch and wheel stay within the content (no rubber band); code may set any offset.
//
// A scroll view told where the on-screen keys stand follows them: the part of it they cover
// is added to its bottom inset, worked out again at each layout, and what is being typed in it
// is kept between its top and the keys; when the keys go, their room is given back whole.

#include <cstddef>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/ui/CADisplayLink.h"
#include "platform/ui/UIView.h"

class UIScrollView;
class UIPanGestureRecognizer;

class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(UIScrollView& scrollView) {}
    // The velocity of the content in points per second; the target may be changed.
    virtual void scrollViewWillEndDragging(UIScrollView& scrollView, CGPoint velocity, CGPoint* targetContentOffset) {}
    virtual void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(UIScrollView& scrollView) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView& scrollView) {}
    // The end of an animated setContentOffset or scrollRectToVisible.
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) {}
};

inline constexpr double UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr double UIScrollViewDecelerationRateFast = 0.99;

class UIScrollView : public UIView {
public:
    explicit UIScrollView(CGRect frame = CGRectZero);
    ~UIScrollView() override;

    std::string className() const override { return "UIScrollView"; }

    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    // Animated: moves there over 0.3 s of frames, telling the delegate of every step and,
    // at the end, scrollViewDidEndScrollingAnimation.
    void setContentOffset(CGPoint offset, bool animated);
    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    // As set, with at the bottom at least the part the keys cover while they are up.
    UIEdgeInsets contentInset() const;
    void setContentInset(UIEdgeInsets inset);
    UIEdgeInsets scrollIndicatorInsets() const;
    void setScrollIndicatorInsets(UIEdgeInsets insets) { indicatorInsets_ = insets; }

    // Where the on-screen keys (with their bar) stand in the window while they are up; none
    // once they go. What is being typed in the view is kept in sight whenever the keys move,
    // the view takes another size or its content another height; when the keys go, an offset
    // left in their room comes back to the content's end.
    void setKeysFrame(std::optional<CGRect> keys);
    // Scrolls as little as shows what is being typed in the view between its top and the keys:
    // the typed view with the subview of this one that holds it (a box with its caption) where
    // they fit, else the typed view whole where it fits, else the line of its caret. False,
    // doing nothing, when the first responder is not in the view.
    bool keepTypingInView();
    // What is typed in the view moved (a letter typed, a line begun): the scroll views holding
    // it that follow the keys keep it in sight.
    void typingMoved();
    // The line where typing goes, with a margin round it, in content coordinates; none for a
    // view that takes no text.
    virtual std::optional<CGRect> typingLineRect() const { return std::nullopt; }

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool value) { alwaysBounceVertical_ = value; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool value) { alwaysBounceHorizontal_ = value; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool value) { scrollsToTop_ = value; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool value) { directionalLock_ = value; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }

    // A finger is down on it / it moves with a finger / it moves on after one.
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    std::weak_ptr<UIScrollViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UIScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Scrolls as little as it takes to show the rect (in content coordinates) within what the
    // insets leave in view.
    void scrollRectToVisible(CGRect rect, bool animated);
    void flashScrollIndicators() {}

    UIPanGestureRecognizer* panGestureRecognizer() const { return pan_.get(); }

    // The offsets a drag or the wheel can reach.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    // The wheel: moves by the points given along the axes it can scroll; false when it did
    // not move (an outer scroll view may take it then).
    bool scrollByWheel(double dx, double dy);

    // Stops a deceleration or an animated scroll where it is.
    void stopScrolling();

    // Scroll views still moving on their own, across the process (the interface is not
    // idle while one does).
    static std::size_t scrollingCount();

    // A new size keeps an offset that was within the content within it.
    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;
    void layoutSubviews() override;

protected:
    // After every change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    // What of the content to keep in sight while typing in it, in content coordinates: the
    // first responder inside the view with the subview holding it, or whole, where that fits,
    // else the line of its caret.
    virtual std::optional<CGRect> typingRect();
    // The window's first responder when it is this view or lies inside it.
    UIView* typedView() const;

private:
    friend class UIScrollViewPan;
    void panned(UIPanGestureRecognizer& pan);
    CGPoint clamped(CGPoint offset) const;
    // The part of the view the keys cover; none while the content ends above them.
    double coveredByKeys() const;
    // A finger or a motion (a deceleration, an animated scroll) moves the offset.
    bool holdsItsOffset() const;
    CGPoint restingOffset(CGPoint velocity) const;
    // Moves to the target over the frames; `decelerating` picks the delegate calls.
    void startMotion(CGPoint target, double seconds, bool decelerating);
    void step();
    void endMotion(bool notify);

    CGSize contentSize_;
    // As set, before the keys' part is added.
    UIEdgeInsets contentInset_;
    UIEdgeInsets indicatorInsets_;
    std::optional<CGRect> keys_;
    double keysCover_ = 0;
    // The size, keys and content height typing was last kept in sight for: a scroll lays the
    // view out too, and must not be undone.
    std::optional<std::tuple<CGSize, CGRect, double>> keptFor_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    bool scrollsToTop_ = true;
    bool directionalLock_ = false;
    double decelerationRate_ = UIScrollViewDecelerationRateNormal;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    std::weak_ptr<UIScrollViewDelegate> delegate_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    CGPoint dragStartOffset_;

    // Motion in progress.
    CADisplayLinkPtr link_;
    CGPoint motionFrom_;
    CGPoint motionTo_;
    int motionFrames_ = 0;
    int motionFrame_ = 0;
    bool motionDecelerates_ = false;
};
