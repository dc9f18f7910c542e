#pragma once

// A scrolling grid of cells laid out by a layout object, with data from a data source and
// behaviour from a delegate. Cells are reused for real: the collection view keeps cells only
// for the items in or near the visible rect; a cell that leaves it is set aside under its
// reuse identifier and handed back, subviews and all, by the next dequeue for that
// identifier. reloadData takes effect at the next layout pass (the display cycle at the end
// of the main run loop's turn; layoutIfNeeded runs it at once). Selection, scrolling to an item and
// batch updates (inserts, deletes, moves) all run that pending pass first.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Class.h"
#include "platform/ui/IndexPathUpdates.h"
#include "platform/ui/ListCells.h"
#include "platform/ui/ListCounts.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/UICollectionReusableView.h"
#include "platform/ui/UICollectionViewCell.h"
#include "platform/ui/UICollectionViewLayout.h"
#include "platform/ui/UIScrollView.h"

class UICollectionView;
using UICollectionViewPtr = std::shared_ptr<UICollectionView>;

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual std::int64_t numberOfSectionsInCollectionView(UICollectionView& collectionView) { return 1; }
    virtual std::int64_t numberOfItemsInSection(UICollectionView& collectionView, std::int64_t section) = 0;
    // A cell from dequeueReusableCellWithReuseIdentifier, set up for the item.
    virtual UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) = 0;
    virtual UICollectionReusableViewPtr viewForSupplementaryElementOfKind(UICollectionView& collectionView,
                                                                          const std::string& kind,
                                                                          const NSIndexPath& indexPath) {
        return nullptr;
    }
    // Whether the item may be moved; std::nullopt when the data source does not say (an
    // interactive move then refuses, the reorderable layout allows it).
    virtual std::optional<bool> canMoveItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {
        return std::nullopt;
    }
    // An interactive move ended: the item went from the one place to the other.
    virtual void moveItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& sourceIndexPath,
                                     const NSIndexPath& destinationIndexPath) {}
};

class UICollectionViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool shouldHighlightItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) { return true; }
    virtual void didHighlightItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {}
    virtual void didUnhighlightItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {}
    virtual bool shouldSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) { return true; }
    virtual bool shouldDeselectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) { return true; }
    virtual void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {}
    virtual void didDeselectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {}
    virtual void willDisplayCell(UICollectionView& collectionView, UICollectionViewCell& cell, const NSIndexPath& indexPath) {}
    virtual void didEndDisplayingCell(UICollectionView& collectionView, UICollectionViewCell& cell, const NSIndexPath& indexPath) {}
    virtual void willDisplaySupplementaryView(UICollectionView& collectionView, UICollectionReusableView& view,
                                              const std::string& kind, const NSIndexPath& indexPath) {}
    // Where an interactive move may go when the finger proposes a place.
    virtual NSIndexPath targetIndexPathForMoveFromItemAtIndexPath(UICollectionView& collectionView,
                                                                  const NSIndexPath& originalIndexPath,
                                                                  const NSIndexPath& proposedIndexPath) {
        return proposedIndexPath;
    }
};

enum UICollectionViewScrollPosition : unsigned {
    UICollectionViewScrollPositionNone = 0,
    UICollectionViewScrollPositionTop = 1 << 0,
    UICollectionViewScrollPositionCenteredVertically = 1 << 1,
    UICollectionViewScrollPositionBottom = 1 << 2,
    UICollectionViewScrollPositionLeft = 1 << 3,
    UICollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    UICollectionViewScrollPositionRight = 1 << 5,
};

class UICollectionView : public UIScrollView {
public:
    UICollectionView(CGRect frame, UICollectionViewLayoutPtr layout);
    ~UICollectionView() override;

    std::string className() const override { return "UICollectionView"; }

    const UICollectionViewLayoutPtr& collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(UICollectionViewLayoutPtr layout, bool animated = false);

    std::weak_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource);
    std::weak_ptr<UICollectionViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate);

    // Fills the visible area behind every cell.
    const UIViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(UIViewPtr view);

    // Cells and supplementary views are made from the class registered for their identifier
    // (registering again replaces the class; the views set aside stay for reuse).
    void registerClass(Class<UICollectionViewCell> cellClass, const std::string& identifier);
    void registerClassForSupplementaryViewOfKind(Class<UICollectionReusableView> viewClass, const std::string& kind,
                                                 const std::string& identifier);
    // A cell set aside for the identifier, or a new one of the registered class; its frame
    // already that of the item. Raises NSInternalInconsistencyException for an identifier
    // nothing was registered for.
    UICollectionViewCellPtr dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                   const NSIndexPath& indexPath);
    UICollectionReusableViewPtr dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                       const std::string& identifier,
                                                                       const NSIndexPath& indexPath);

    // Asks the data source again at the next layout pass, which forgets the selection.
    void reloadData();
    // Marks the view for layout: the display cycle at the end of this turn of the main run
    // loop runs the pass (once, however often it is asked), as a reload or an invalidated
    // layout needs.
    void setNeedsLayoutOnNextTurn();
    void reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void reloadSections(const std::set<std::int64_t>& sections);

    // The counts the collection view works with (asked again after reloadData).
    std::int64_t numberOfSections();
    std::int64_t numberOfItemsInSection(std::int64_t section);

    UICollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath);
    UICollectionViewLayoutAttributesPtr layoutAttributesForSupplementaryElementOfKind(const std::string& kind,
                                                                                     const NSIndexPath& indexPath);
    // The item whose laid-out frame holds the point (content coordinates); the top one by z.
    std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point);
    std::optional<NSIndexPath> indexPathForCell(const UICollectionViewCell* cell) const;
    // nullptr when the item has no cell now (not in or near the visible rect).
    UICollectionViewCellPtr cellForItemAtIndexPath(const NSIndexPath& indexPath) const;
    std::vector<UICollectionViewCellPtr> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleItems() const;
    UICollectionReusableViewPtr supplementaryViewForElementKind(const std::string& kind, const NSIndexPath& indexPath) const;

    bool allowsSelection() const { return selection_.allowsSelection(); }
    void setAllowsSelection(bool allows) { selection_.setAllowsSelection(allows); }
    bool allowsMultipleSelection() const { return selection_.allowsMultipleSelection(); }
    void setAllowsMultipleSelection(bool allows) { selection_.setAllowsMultipleSelection(allows); }
    // In order.
    std::vector<NSIndexPath> indexPathsForSelectedItems() const;
    // Selects by code (the delegate hears nothing); std::nullopt deselects every item. An
    // index path outside the data is ignored.
    void selectItemAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated, unsigned scrollPosition);
    void deselectItemAtIndexPath(const NSIndexPath& indexPath, bool animated);
    void scrollToItemAtIndexPath(const NSIndexPath& indexPath, unsigned scrollPosition, bool animated);

    // Updates made inside the block are checked against the data source's new counts
    // (NSInternalInconsistencyException when they do not add up) and animated together;
    // the completion runs on the main queue when the animation is over. Outside a batch,
    // each call below is a batch of its own.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool finished)> completion = {});
    void insertItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void moveItemAtIndexPath(const NSIndexPath& indexPath, const NSIndexPath& newIndexPath);
    void insertSections(const std::set<std::int64_t>& sections);
    void deleteSections(const std::set<std::int64_t>& sections);

    // Moving an item with a finger: begin (false unless the data source allows it), follow
    // the finger, then end (the data source hears moveItemAtIndexPath) or cancel.
    bool beginInteractiveMovementForItemAtIndexPath(const NSIndexPath& indexPath);
    void updateInteractiveMovementTargetPosition(CGPoint targetPosition);
    void endInteractiveMovement();
    void cancelInteractiveMovement();

    void layoutSubviews() override;
    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    using Updates = IndexPathUpdates;
    using SupplementaryKey = std::pair<std::string, NSIndexPath>;

    void performReload();
    void prepareLayoutIfNeeded();
    void updateVisibleViews();
    void orderByZIndex();
    void recycleCell(const NSIndexPath& indexPath, const UICollectionViewCellPtr& cell);
    void recycleSupplementary(const SupplementaryKey& key, const UICollectionReusableViewPtr& view);
    bool isValid(const NSIndexPath& indexPath);
    void addUpdate(const std::function<void(Updates&)>& add);
    void applyUpdates(const Updates& updates, std::function<void(bool)> completion);
    ListSelection::Hooks selectionHooks();

    UICollectionViewLayoutPtr layout_;
    std::weak_ptr<UICollectionViewDataSource> dataSource_;
    std::weak_ptr<UICollectionViewDelegate> delegate_;
    UIViewPtr backgroundView_;

    ReusePool<UICollectionViewCell> cellPool_;
    std::map<std::string, ReusePool<UICollectionReusableView>> supplementaryPools_;  // by kind

    ListCells<UICollectionViewCell> cells_;
    ListCells<UICollectionReusableView, SupplementaryKey> supplementary_;
    std::map<const UIView*, std::int64_t> zIndexes_;

    ListCounts counts_;
    bool reloadPending_ = true;

    ListSelection selection_;


    std::optional<NSIndexPath> movingFrom_;
    std::optional<NSIndexPath> movingTo_;
};
