#pragma once

// Decides where every element of a collection view goes. The collection view asks it to
// prepare (prepareLayout) whenever the layout was invalidated, then for the content size
// and for the attributes of the elements in the rect it is about to show. A subclass
// answers for its own geometry; the flow layout is the common one.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UICollectionViewLayoutAttributes.h"

class UICollectionView;
class UICollectionViewLayout;
using UICollectionViewLayoutPtr = std::shared_ptr<UICollectionViewLayout>;

class UICollectionViewLayout : public Object {
public:
    UICollectionViewLayout() = default;
    ~UICollectionViewLayout() override = default;

    std::string className() const override { return "UICollectionViewLayout"; }

    // The collection view that uses the layout (not owned); nullptr when none does.
    UICollectionView* collectionView() const { return collectionView_; }

    // Called before the collection view reads the layout after an invalidation.
    virtual void prepareLayout() {}
    virtual CGSize collectionViewContentSize() const { return CGSizeZero; }
    // Every element whose frame meets the rect (content coordinates).
    virtual std::vector<UICollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(CGRect rect) const {
        return {};
    }
    virtual UICollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const {
        return nullptr;
    }
    virtual UICollectionViewLayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                                          const NSIndexPath& indexPath) const {
        return nullptr;
    }
    // Whether a change of the visible bounds (a scroll, a resize) needs a new layout.
    virtual bool shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const;

    // Marks the layout for preparing again; the collection view lays out on its next pass.
    virtual void invalidateLayout();
    bool isValid() const { return valid_; }

protected:
    // The layout's observation of its collectionView: called after it changed (nullptr when
    // the collection view let go of it), with the one it had before.
    virtual void collectionViewDidChange(UICollectionView* oldCollectionView) {}

private:
    friend class UICollectionView;
    void setCollectionView(UICollectionView* collectionView);
    void markPrepared() { valid_ = true; }

    UICollectionView* collectionView_ = nullptr;
    bool valid_ = false;
};
