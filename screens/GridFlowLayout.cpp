/*
 * Places rows of equal size below a header that stays in view while they scroll. Preparing the
 * layout asks the delegate's row view for one size and stores a rectangle per row, and the later
 * queries read those rectangles. The header's size is asked for afresh on each query, and its
 * pinned position is worked out from the current scroll offset.
 */
#include "screens/GridFlowLayout.h"

#include <algorithm>

#include "platform/ui/UICollectionView.h"
#include "screens/CollectionViewController.h"

namespace {

// Above the rows that scroll under it.
constexpr std::int64_t pinnedHeaderZIndex = 1024;

}  // namespace

CGSize GridFlowLayout::rowSize() const {
    // Zero when there is no collection view, its delegate is not a grid host, or the host has no
    // row view; the rows then collapse to empty rectangles.
    UICollectionView* view = collectionView();
    auto host = view ? std::dynamic_pointer_cast<CollectionViewController>(view->delegate().lock()) : nullptr;
    return host && host->rowViewContoller() ? host->rowViewContoller()->getRowSize() : CGSizeZero;
}

void GridFlowLayout::prepareLayout() {
    UICollectionViewLayout::prepareLayout();
    const CGSize size = rowSize();
    UICollectionView* view = collectionView();
    const std::int64_t rows = view && view->numberOfSections() > 0 ? view->numberOfItemsInSection(0) : 0;
    rowRects_.clear();
    rowRects_.reserve(std::size_t(std::max<std::int64_t>(rows, 0)));
    float y = 0;
    for (std::int64_t k = 0; k < rows; ++k) {
        // Advanced before the rectangle is stored, which keeps the first line free for the header.
        // With height 40, three rows start at 40, 80 and 120, and the content is 160 high.
        y = float(y + size.height);
        rowRects_.push_back(CGRectMake(0, y, size.width, size.height));
    }
    contentSize_ = {size.width, size.height * double(rows + 1)};
}

UICollectionViewLayoutAttributesPtr GridFlowLayout::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const {
    if (indexPath.item() < 0 || std::size_t(indexPath.item()) >= rowRects_.size()) return nullptr;
    auto attributes = UICollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(indexPath);
    attributes->setFrame(rowRects_[std::size_t(indexPath.item())]);
    return attributes;
}

UICollectionViewLayoutAttributesPtr GridFlowLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                                              const NSIndexPath& indexPath) const {
    auto attributes = UICollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(kind, indexPath);
    const CGSize size = rowSize();
    attributes->setFrame(CGRectMake(0, 0, size.width, size.height));
    return attributes;
}

std::vector<UICollectionViewLayoutAttributesPtr> GridFlowLayout::layoutAttributesForElementsInRect(CGRect rect) const {
    std::vector<UICollectionViewLayoutAttributesPtr> found;
    auto header = layoutAttributesForSupplementaryViewOfKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0));
    // Added whatever the rectangle asked for, since a pinned header can be visible far from its
    // own line. The pointer is shared, so the frame set further down also applies to this entry.
    found.push_back(header);
    for (std::size_t k = 0; k < rowRects_.size(); ++k)
        if (CGRectIntersectsRect(rowRects_[k], rect))
            found.push_back(layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(std::int64_t(k), 0)));
    // With no rows there is nothing to pin against, and the header keeps its place at the top.
    if (rowRects_.empty()) return found;
    // Pinned: at the top of what is shown, until the last row's bottom pushes it up.
    const double offset = collectionView() ? collectionView()->contentOffset().y : 0;
    CGRect frame = header->frame();
    const double height = frame.size.height;
    const CGRect first = rowRects_.front();
    const CGRect last = rowRects_.size() < 2 ? rowRects_.front() : rowRects_.back();
    // With three rows of height 40, offset 50 puts the header at 50, offset -20 holds it at 0, and
    // offset 130 stops it at 160 - 40 = 120.
    frame.origin.y = std::min(std::max(offset, CGRectGetMinY(first) - height), CGRectGetMaxY(last) - height);
    header->setFrame(frame);
    header->setZIndex(pinnedHeaderZIndex);
    return found;
}
