#pragma once

// A flow layout that lets a person reorder the items by dragging: a long press lifts the
// item under the finger as a slightly enlarged floating picture, a pan moves the picture,
// the items make room as it passes over them, and the collection view scrolls by itself
// while the picture is held near an edge. The layout changes no data: it asks the
// collection view's data source whether an item may move, tells it when an item moves,
// and tells the collection view's delegate when dragging begins and ends.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/CADisplayLink.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UIGestureRecognizer.h"

// What the collection view's data source may answer (each question is optional: an
// unanswered can-move counts as yes). canMoveItemAtIndexPath is the collection view's own.
class ReorderableCollectionViewDataSource : public UICollectionViewDataSource {
public:
    virtual std::optional<bool> itemAtIndexPathCanMoveToIndexPath(UICollectionView& collectionView,
                                                                  const NSIndexPath& fromIndexPath,
                                                                  const NSIndexPath& toIndexPath) {
        return std::nullopt;
    }
    // The item is about to move: update the model now.
    virtual void itemAtIndexPathWillMoveToIndexPath(UICollectionView& collectionView, const NSIndexPath& fromIndexPath,
                                                    const NSIndexPath& toIndexPath) {}
    // The collection view has moved it.
    virtual void itemAtIndexPathDidMoveToIndexPath(UICollectionView& collectionView, const NSIndexPath& fromIndexPath,
                                                   const NSIndexPath& toIndexPath) {}
};

class ReorderableCollectionViewDelegateFlowLayout : public UICollectionViewDelegateFlowLayout {
public:
    virtual void willBeginDraggingItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                                  const NSIndexPath& indexPath) {}
    virtual void didBeginDraggingItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                                 const NSIndexPath& indexPath) {}
    virtual void willEndDraggingItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                                const NSIndexPath& indexPath) {}
    virtual void didEndDraggingItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                               const NSIndexPath& indexPath) {}
};

// Directions of the automatic scrolling.
enum DragReorderScrollingDirection : int {
    DragReorderScrollingDirectionNone = 0,
    DragReorderScrollingDirectionUp = 1,
    DragReorderScrollingDirectionDown = 2,
    DragReorderScrollingDirectionLeft = 3,
    DragReorderScrollingDirectionRight = 4,
};

// The key of the direction in the display link's user info.
inline constexpr const char* kDragReorderScrollingDirectionKey = "ReorderScrollingDirection";

class DragReorderFlowLayout : public UICollectionViewFlowLayout, public UIGestureRecognizerDelegate {
public:
    DragReorderFlowLayout();
    ~DragReorderFlowLayout() override;

    std::string className() const override { return "DragReorderFlowLayout"; }

    // Points per second; 300 by default.
    double scrollingSpeed() const { return scrollingSpeed_; }
    void setScrollingSpeed(double speed) { scrollingSpeed_ = speed; }
    // How near an edge of the visible area the picture's centre starts the scrolling; 50.
    UIEdgeInsets scrollingTriggerEdgeInsets() const { return triggerInsets_; }
    void setScrollingTriggerEdgeInsets(UIEdgeInsets insets) { triggerInsets_ = insets; }

    UILongPressGestureRecognizer* longPressGestureRecognizer() const { return longPress_.get(); }
    UIPanGestureRecognizer* panGestureRecognizer() const { return pan_.get(); }
    // The item being dragged, the floating picture, and where the picture was lifted (moved
    // along with every automatic scroll step); none while no drag is under way.
    const std::optional<NSIndexPath>& selectedItemIndexPath() const { return selectedItemIndexPath_; }
    UIView* currentView() const { return currentView_.get(); }
    CGPoint currentViewCenter() const { return currentViewCenter_; }
    CGPoint panTranslationInCollectionView() const { return panTranslation_; }
    CADisplayLink* displayLink() const { return displayLink_.get(); }

    // The collection view's data source and delegate, as this layout sees them.
    std::shared_ptr<ReorderableCollectionViewDataSource> dataSource() const;
    std::shared_ptr<ReorderableCollectionViewDelegateFlowLayout> delegate() const;

    std::vector<UICollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(CGRect rect) const override;
    UICollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const override;

    // The recognisers' delegate: the pan begins only while an item is lifted; the two
    // recognise together.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer,
                                                            UIGestureRecognizer& other) override;

    // One frame of the automatic scrolling (the display link calls it).
    void handleScroll(CADisplayLink& displayLink);

protected:
    void collectionViewDidChange(UICollectionView* oldCollectionView) override;

private:
    void setDefaults();
    void setupCollectionView();
    void applyLayoutAttributes(UICollectionViewLayoutAttributes& attributes) const;
    void handleLongPressGesture(UILongPressGestureRecognizer& recognizer);
    void handlePanGesture(UIPanGestureRecognizer& recognizer);
    void handleApplicationWillResignActive();
    void invalidateLayoutIfNecessary();
    void setupScrollTimerInDirection(int direction);
    void invalidatesScrollTimer();
    std::weak_ptr<DragReorderFlowLayout> weakSelf();

    double scrollingSpeed_ = 300;
    UIEdgeInsets triggerInsets_{50, 50, 50, 50};
    std::shared_ptr<UILongPressGestureRecognizer> longPress_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    std::optional<NSIndexPath> selectedItemIndexPath_;
    UIViewPtr currentView_;
    CGPoint currentViewCenter_;
    CGPoint panTranslation_;
    CADisplayLinkPtr displayLink_;
    bool observing_ = false;
};
