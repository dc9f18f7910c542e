#pragma once

// One row a line under a section header pinned to the top: the layout of the column grids.
// Line 0 belongs to the header; row k stands on line k + 1. The sizes come from the row view
// of the grid host that is the collection view's delegate.

#include <vector>

#include "platform/ui/UICollectionViewLayout.h"

class GridFlowLayout : public UICollectionViewLayout {
public:
    std::string className() const override { return "GridFlowLayout"; }

    void prepareLayout() override;
    CGSize collectionViewContentSize() const override { return contentSize_; }
    // Every scroll moves the pinned header.
    bool shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const override { return true; }
    UICollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const override;
    UICollectionViewLayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                                  const NSIndexPath& indexPath) const override;
    std::vector<UICollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(CGRect rect) const override;

    CGSize contentSize() const { return contentSize_; }
    const std::vector<CGRect>& rowRects() const { return rowRects_; }

private:
    CGSize rowSize() const;

    CGSize contentSize_;
    std::vector<CGRect> rowRects_;
};
