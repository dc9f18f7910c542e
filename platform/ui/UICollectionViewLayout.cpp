/*
 * Links a layout to its collection view and tracks whether its prepared geometry still holds.
 */
#include "platform/ui/UICollectionViewLayout.h"

#include "platform/ui/UICollectionView.h"

bool UICollectionViewLayout::shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const {
    // A new size lays the items out again; a scroll alone does not.
    return collectionView_ && collectionView_->bounds().size != newBounds.size;
}

void UICollectionViewLayout::invalidateLayout() {
    valid_ = false;
    if (collectionView_) collectionView_->setNeedsLayout();
}

void UICollectionViewLayout::setCollectionView(UICollectionView* collectionView) {
    if (collectionView_ == collectionView) return;
    UICollectionView* old = collectionView_;
    collectionView_ = collectionView;
    // Geometry prepared for the former view does not carry over; the hook then runs with the new
    // view already in place.
    valid_ = false;
    collectionViewDidChange(old);
}
