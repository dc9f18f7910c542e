#pragma once

// Items in lines: along the width for vertical scrolling (wrapping onto the next line when
// the width runs out), along the height for horizontal scrolling. Each section has an
// optional header and footer, insets, and spacing between items and between lines; sizes
// come from the delegate when it answers, else from the layout's own values. Full lines
// spread their spare room between their items; a section's last line keeps the minimum
// spacing; items sit centred across their line.

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/ui/UICollectionView.h"
#include "platform/ui/UICollectionViewLayout.h"

enum class UICollectionViewScrollDirection { Vertical, Horizontal };

// What the collection view's delegate may say about sizes, section by section.
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    virtual std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                                         const NSIndexPath& indexPath) {
        return std::nullopt;
    }
    virtual std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView& collectionView,
                                                               UICollectionViewLayout& layout, std::int64_t section) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(UICollectionView& collectionView,
                                                                      UICollectionViewLayout& layout, std::int64_t section) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(UICollectionView& collectionView,
                                                                           UICollectionViewLayout& layout,
                                                                           std::int64_t section) {
        return std::nullopt;
    }
    virtual std::optional<CGSize> referenceSizeForHeaderInSection(UICollectionView& collectionView,
                                                                  UICollectionViewLayout& layout, std::int64_t section) {
        return std::nullopt;
    }
    virtual std::optional<CGSize> referenceSizeForFooterInSection(UICollectionView& collectionView,
                                                                  UICollectionViewLayout& layout, std::int64_t section) {
        return std::nullopt;
    }
};

class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    UICollectionViewFlowLayout() = default;

    std::string className() const override { return "UICollectionViewFlowLayout"; }

    UICollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(UICollectionViewScrollDirection direction);
    CGSize itemSize() const { return itemSize_; }
    void setItemSize(CGSize size);
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    UIEdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(UIEdgeInsets inset);
    // Only the height counts for vertical scrolling, only the width for horizontal.
    CGSize headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(CGSize size);
    CGSize footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(CGSize size);

    void prepareLayout() override;
    CGSize collectionViewContentSize() const override;
    std::vector<UICollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(CGRect rect) const override;
    UICollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const override;
    UICollectionViewLayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                                  const NSIndexPath& indexPath) const override;
    bool shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const override;

private:
    struct Line {
        double start = 0, end = 0;  // along the scrolling axis
        std::size_t first = 0, count = 0;
    };
    struct Section {
        CGRect header, footer;
        double start = 0, end = 0;
        std::vector<CGRect> items;
        std::vector<Line> lines;
    };

    UICollectionViewScrollDirection direction_ = UICollectionViewScrollDirection::Vertical;
    CGSize itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    UIEdgeInsets sectionInset_;
    CGSize headerSize_;
    CGSize footerSize_;

    std::vector<Section> sections_;
    CGSize contentSize_;
};
