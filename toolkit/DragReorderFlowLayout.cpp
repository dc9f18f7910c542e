/*
 * Lets a long press lift a picture of a cell, which a pan then drags while the real cell stays
 * hidden. The long press starts and ends the drag and tells the delegate; the pan moves the
 * picture, swaps items as its centre crosses them and starts scrolling near an edge. Both share
 * the selected index path, the picture and its resting centre. The picture is placed at the
 * resting centre plus the pan's translation, and automatic scrolling shifts the resting centre
 * along with the content.
 */
#include "toolkit/DragReorderFlowLayout.h"

#include <algorithm>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UIImageView.h"
#include "toolkit/CADisplayLink+LXUserInfo.h"
#include "toolkit/UICollectionViewCell+LXRasterizedImage.h"

namespace {

constexpr double kLiftSeconds = 0.3;

}  // namespace

DragReorderFlowLayout::DragReorderFlowLayout() { setDefaults(); }

DragReorderFlowLayout::~DragReorderFlowLayout() {
    // Takes the display link off the run loop, which would otherwise go on calling it.
    invalidatesScrollTimer();
    if (observing_) NSNotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void DragReorderFlowLayout::setDefaults() {
    // In points per second; handleScroll divides it by 60, giving 5 points a step.
    scrollingSpeed_ = 300;
    triggerInsets_ = {50, 50, 50, 50};
}

std::weak_ptr<DragReorderFlowLayout> DragReorderFlowLayout::weakSelf() {
    // Empty unless a shared_ptr owns the layout, so it can't be used in the constructor.
    return std::static_pointer_cast<DragReorderFlowLayout>(weak_from_this().lock());
}

std::shared_ptr<ReorderableCollectionViewDataSource> DragReorderFlowLayout::dataSource() const {
    UICollectionView* view = collectionView();
    // Looked up on each use, so a replaced data source counts at once. Null when the source
    // doesn't implement the reordering interface; callers then skip its checks and notices.
    return view ? std::dynamic_pointer_cast<ReorderableCollectionViewDataSource>(view->dataSource().lock()) : nullptr;
}

std::shared_ptr<ReorderableCollectionViewDelegateFlowLayout> DragReorderFlowLayout::delegate() const {
    UICollectionView* view = collectionView();
    return view ? std::dynamic_pointer_cast<ReorderableCollectionViewDelegateFlowLayout>(view->delegate().lock()) : nullptr;
}

// The layout's observation of its collection view.
void DragReorderFlowLayout::collectionViewDidChange(UICollectionView*) {
    if (collectionView()) setupCollectionView();
    else invalidatesScrollTimer();
}

void DragReorderFlowLayout::setupCollectionView() {
    UICollectionView* view = collectionView();
    // The recognisers' handlers hold the layout weakly, because the layout owns the recognisers
    // and a strong capture would make a cycle.
    auto weak = weakSelf();
    std::weak_ptr<UIGestureRecognizerDelegate> asDelegate = std::static_pointer_cast<UIGestureRecognizerDelegate>(weak.lock());

    longPress_ = std::make_shared<UILongPressGestureRecognizer>([weak](UIGestureRecognizer& r) {
        if (auto self = weak.lock()) self->handleLongPressGesture(static_cast<UILongPressGestureRecognizer&>(r));
    });
    longPress_->setDelegate(asDelegate);
    // The lift takes precedence over long presses the collection view already has.
    for (const auto& r : view->gestureRecognizers())
        if (dynamic_cast<UILongPressGestureRecognizer*>(r.get())) r->requireGestureRecognizerToFail(longPress_);
    // Added after the loop above, so the recogniser is never told to wait for its own failure.
    view->addGestureRecognizer(longPress_);

    pan_ = std::make_shared<UIPanGestureRecognizer>([weak](UIGestureRecognizer& r) {
        if (auto self = weak.lock()) self->handlePanGesture(static_cast<UIPanGestureRecognizer&>(r));
    });
    pan_->setDelegate(asDelegate);
    view->addGestureRecognizer(pan_);

    if (auto self = weak.lock()) {
        // Drops the earlier registration when the collection view changes, so the handler runs
        // once per notification.
        if (observing_) NSNotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
        NSNotificationCenter::defaultCenter().addObserver<DragReorderFlowLayout>(
            self, UIApplicationWillResignActiveNotification, nullptr,
            [](DragReorderFlowLayout& layout, const NSNotification&) { layout.handleApplicationWillResignActive(); });
        observing_ = true;
    }
}

// Attributes ---------------------------------------------------------------------------------

void DragReorderFlowLayout::applyLayoutAttributes(UICollectionViewLayoutAttributes& attributes) const {
    if (selectedItemIndexPath_ && attributes.indexPath() == *selectedItemIndexPath_) attributes.setHidden(true);
}

std::vector<UICollectionViewLayoutAttributesPtr> DragReorderFlowLayout::layoutAttributesForElementsInRect(CGRect rect) const {
    auto all = UICollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    // Headers and footers have index paths too: without the category test, lifting item 0 of
    // section 0 could also hide a header with the same path.
    for (const auto& a : all)
        if (a && a->representedElementCategory() == UICollectionElementCategory::Cell) applyLayoutAttributes(*a);
    return all;
}

UICollectionViewLayoutAttributesPtr DragReorderFlowLayout::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const {
    auto a = UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(indexPath);
    if (a && a->representedElementCategory() == UICollectionElementCategory::Cell) applyLayoutAttributes(*a);
    return a;
}

// Recognisers --------------------------------------------------------------------------------

bool DragReorderFlowLayout::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // The pan begins only while an item is lifted; other drags are left to the collection view's
    // own scrolling.
    if (&recognizer == pan_.get()) return selectedItemIndexPath_.has_value();
    return true;
}

bool DragReorderFlowLayout::shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer,
                                                                               UIGestureRecognizer& other) {
    UIGestureRecognizer* press = longPress_.get();
    UIGestureRecognizer* pan = pan_.get();
    // Only this pair may run together. Without it the recognised long press would block the pan,
    // and the picture couldn't follow the finger.
    return (&recognizer == press && &other == pan) || (&recognizer == pan && &other == press);
}

void DragReorderFlowLayout::handleApplicationWillResignActive() {
    // Turning the pan off and on cancels a pan in progress.
    if (!pan_) return;
    // The cancelled pan arrives in handlePanGesture, which stops the automatic scrolling.
    pan_->setEnabled(false);
    pan_->setEnabled(true);
}

void DragReorderFlowLayout::handleLongPressGesture(UILongPressGestureRecognizer& recognizer) {
    UICollectionView* view = collectionView();
    if (!view) return;
    auto weak = weakSelf();
    switch (recognizer.state()) {
    case UIGestureRecognizerState::Began: {
        auto path = view->indexPathForItemAtPoint(recognizer.locationInView(view));
        if (!path) return;
        auto source = dataSource();
        // Only an explicit false refuses the lift; an empty answer or a source without the
        // interface allows it.
        if (source && source->canMoveItemAtIndexPath(*view, *path) == std::optional<bool>(false)) return;
        selectedItemIndexPath_ = path;
        if (auto d = delegate()) d->willBeginDraggingItemAtIndexPath(*view, *this, *path);

        auto cell = view->cellForItemAtIndexPath(*path);
        if (!cell) {
            // No cell means no picture to drag; clearing the path also keeps the pan from
            // beginning.
            selectedItemIndexPath_.reset();
            return;
        }
        currentView_ = std::make_shared<UIView>(cell->frame());
        // The cell is highlighted just long enough to take its picture. The second picture shows
        // it plain, and the lift fades from one to the other.
        cell->setHighlighted(true);
        auto highlighted = std::make_shared<UIImageView>(LX_rasterizedImage(*cell));
        highlighted->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        highlighted->setAlpha(1);
        cell->setHighlighted(false);
        auto plain = std::make_shared<UIImageView>(LX_rasterizedImage(*cell));
        plain->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        plain->setAlpha(0);
        currentView_->addSubview(plain);
        currentView_->addSubview(highlighted);
        view->addSubview(currentView_);
        // The resting centre, in content coordinates. Pan translations are added to it, so it must
        // be taken before any movement.
        currentViewCenter_ = currentView_->center();

        UIViewPtr lifted = currentView_;
        UIView::animateWithDuration(
            kLiftSeconds, 0, UIViewAnimationOptionBeginFromCurrentState,
            [&] {
                // Scaling works about the centre, so the centre used for finding the item
                // underneath is unaffected. A 100-point cell appears about 110 points wide.
                lifted->setTransform(CGAffineTransformMakeScale(double(1.1f), double(1.1f)));
                highlighted->setAlpha(0);
                plain->setAlpha(1);
            },
            [weak, highlighted](bool) {
                // Runs after the lift, when the layout may be gone. A release during the lift has
                // already cleared the selected path, and the delegate then gets no didBegin call.
                auto self = weak.lock();
                if (!self) return;
                highlighted->removeFromSuperview();
                UICollectionView* cv = self->collectionView();
                if (cv && self->selectedItemIndexPath_)
                    if (auto d = self->delegate()) d->didBeginDraggingItemAtIndexPath(*cv, *self, *self->selectedItemIndexPath_);
            });
        // The item's own cell hides under the picture.
        invalidateLayout();
        break;
    }
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled: {
        // Nothing was lifted, for instance because the press hit no item or the data source
        // refused.
        if (!selectedItemIndexPath_) return;
        // Copied because the path is reset below while the completion still needs it. Each swap
        // updates the selected path, so this is where the item ended up, not where the drag began.
        NSIndexPath former = *selectedItemIndexPath_;
        if (auto d = delegate()) d->willEndDraggingItemAtIndexPath(*view, *this, former);
        // Cleared before the attributes are fetched, so they no longer come back hidden. The
        // layout itself is invalidated only in the completion, after the picture has been removed.
        selectedItemIndexPath_.reset();
        currentViewCenter_ = CGPointZero;
        auto attributes = layoutAttributesForItemAtIndexPath(former);
        UIViewPtr picture = currentView_;
        UIView::animateWithDuration(
            kLiftSeconds, 0, UIViewAnimationOptionBeginFromCurrentState,
            [&] {
                if (!picture) return;
                picture->setTransform(CGAffineTransformIdentity);
                // Without attributes the picture shrinks back where it is.
                if (attributes) picture->setCenter(attributes->center());
            },
            [weak, former](bool) {
                auto self = weak.lock();
                if (!self) return;
                if (self->currentView_) self->currentView_->removeFromSuperview();
                self->currentView_.reset();
                self->invalidateLayout();
                UICollectionView* cv = self->collectionView();
                if (cv)
                    if (auto d = self->delegate()) d->didEndDraggingItemAtIndexPath(*cv, *self, former);
            });
        break;
    }
    default: break;
    }
}

void DragReorderFlowLayout::handlePanGesture(UIPanGestureRecognizer& recognizer) {
    UICollectionView* view = collectionView();
    if (!view) return;
    switch (recognizer.state()) {
    case UIGestureRecognizerState::Began:
    case UIGestureRecognizerState::Changed: {
        // The translation counts from the start of the pan, so it is added to the resting centre
        // and not to the last position: a centre of (100, 200) moved by (15, -40) gives (115,
        // 160).
        panTranslation_ = recognizer.translationInView(view);
        if (!currentView_) return;
        CGPoint center{currentViewCenter_.x + panTranslation_.x, currentViewCenter_.y + panTranslation_.y};
        currentView_->setCenter(center);
        invalidateLayoutIfNecessary();
        // Near an edge of what is visible, the content scrolls by itself.
        CGRect visible = view->bounds();
        // Only the axis the layout scrolls along is tested. The bounds' origin is the content
        // offset, so they compare directly with the centre: with 400 to 880 visible and insets of
        // 50, scrolling up starts below 450 and down above 830; between them it stops.
        if (scrollDirection() == UICollectionViewScrollDirection::Vertical) {
            if (center.y < CGRectGetMinY(visible) + triggerInsets_.top) setupScrollTimerInDirection(DragReorderScrollingDirectionUp);
            else if (center.y > CGRectGetMaxY(visible) - triggerInsets_.bottom) setupScrollTimerInDirection(DragReorderScrollingDirectionDown);
            else invalidatesScrollTimer();
        } else {
            if (center.x < CGRectGetMinX(visible) + triggerInsets_.left) setupScrollTimerInDirection(DragReorderScrollingDirectionLeft);
            else if (center.x > CGRectGetMaxX(visible) - triggerInsets_.right) setupScrollTimerInDirection(DragReorderScrollingDirectionRight);
            else invalidatesScrollTimer();
        }
        break;
    }
    case UIGestureRecognizerState::Ended:
    // Landing the picture is left to the long press, which ends with the same touch.
    case UIGestureRecognizerState::Cancelled: invalidatesScrollTimer(); break;
    default: break;
    }
}

void DragReorderFlowLayout::invalidateLayoutIfNecessary() {
    UICollectionView* view = collectionView();
    if (!view || !currentView_ || !selectedItemIndexPath_) return;
    // The picture's centre, not the finger, decides which item is replaced. Over a gap there is no
    // item and the order stays as it is.
    auto next = view->indexPathForItemAtPoint(currentView_->center());
    NSIndexPath previous = *selectedItemIndexPath_;
    if (!next || *next == previous) return;
    auto source = dataSource();
    if (source && source->itemAtIndexPathCanMoveToIndexPath(*view, previous, *next) == std::optional<bool>(false)) return;
    NSIndexPath to = *next;
    // Set before the update, so the layout hides the item at its new place and the next pan step
    // compares against that place.
    selectedItemIndexPath_ = to;
    // Before the collection view changes, so the data source's order already matches.
    if (source) source->itemAtIndexPathWillMoveToIndexPath(*view, previous, to);
    auto weak = weakSelf();
    // Deletions use the positions before the update and insertions those after it: going from item
    // 2 to item 5 leaves the item at 5 once the others have closed up.
    view->performBatchUpdates(
        [&] {
            view->deleteItemsAtIndexPaths({previous});
            view->insertItemsAtIndexPaths({to});
        },
        [weak, previous, to](bool) {
            auto self = weak.lock();
            if (!self) return;
            UICollectionView* cv = self->collectionView();
            if (!cv) return;
            if (auto s = self->dataSource()) s->itemAtIndexPathDidMoveToIndexPath(*cv, previous, to);
        });
}

// Automatic scrolling ------------------------------------------------------------------------

void DragReorderFlowLayout::setupScrollTimerInDirection(int direction) {
    // The pan asks again on every change near an edge; a link already running in that direction is
    // kept.
    if (displayLink_ && !displayLink_->isPaused()) {
        Value current = LX_userInfo(*displayLink_).get(kDragReorderScrollingDirectionKey);
        if (current.isNumber() && current.intValue() == direction) return;
    }
    invalidatesScrollTimer();
    // A strong capture would make a cycle, since the layout owns the link and the link owns this
    // callback.
    auto weak = weakSelf();
    displayLink_ = CADisplayLink::displayLinkWithTarget([weak](CADisplayLink& link) {
        if (auto self = weak.lock()) self->handleScroll(link);
    });
    // The direction travels with the link: handleScroll reads it from here, and the test above
    // compares against it.
    Dictionary info;
    info.set(kDragReorderScrollingDirectionKey, direction);
    setLX_userInfo(*displayLink_, std::move(info));
    // The common modes include the one used while touches are tracked, so scrolling goes on during
    // the drag.
    displayLink_->addToRunLoop(RunLoop::main(), NSRunLoopCommonModes);
}

void DragReorderFlowLayout::invalidatesScrollTimer() {
    if (displayLink_ && !displayLink_->isPaused()) displayLink_->invalidate();
    // With no link this does nothing, so callers needn't check first.
    displayLink_.reset();
}

void DragReorderFlowLayout::handleScroll(CADisplayLink& link) {
    UICollectionView* view = collectionView();
    Value stored = LX_userInfo(link).get(kDragReorderScrollingDirectionKey);
    int direction = stored.isNumber() ? int(stored.intValue()) : DragReorderScrollingDirectionNone;
    if (direction == DragReorderScrollingDirectionNone || !view) return;
    // At a speed of 300 this is 5 points per callback.
    double d = scrollingSpeed_ / 60;
    CGPoint offset = view->contentOffset();
    CGSize content = view->contentSize(), size = view->bounds().size;
    double dx = 0, dy = 0;
    switch (direction) {
    // The last step is cut to end exactly at 0: from offset 3 with a step of 5, dy is -3.
    case DragReorderScrollingDirectionUp: dy = offset.y - d <= 0 ? -offset.y : -d; break;
    case DragReorderScrollingDirectionDown: {
        // The largest offset. Content 1000 high in a 480-point view gives 520, so from 518 the
        // step is cut to 2. Content shorter than the view gives 0, not a negative limit.
        double m = std::max(content.height, size.height) - size.height;
        dy = offset.y + d < m ? d : m - offset.y;
        break;
    }
    case DragReorderScrollingDirectionLeft: dx = offset.x - d <= 0 ? -offset.x : -d; break;
    case DragReorderScrollingDirectionRight: {
        double m = std::max(content.width, size.width) - size.width;
        dx = offset.x + d < m ? d : m - offset.x;
        break;
    }
    default: break;
    }
    // Shifting the resting centre by the same amount as the offset keeps the picture still under
    // the finger. With offset 100 and the picture at 240, a step of 5 gives 105 and 245, which is
    // 140 below the view's top both times.
    currentViewCenter_ = {currentViewCenter_.x + dx, currentViewCenter_.y + dy};
    // Uses the last stored translation, since a finger held still sends no pan changes.
    if (currentView_) currentView_->setCenter({currentViewCenter_.x + panTranslation_.x, currentViewCenter_.y + panTranslation_.y});
    view->setContentOffset({offset.x + dx, offset.y + dy});
}
