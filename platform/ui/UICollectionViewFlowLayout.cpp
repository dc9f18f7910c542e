/*
 * Breaks each section's items into lines and stores the resulting frames for later queries.
 * prepareLayout does all the measuring, asking the delegate first and falling back on the layout's
 * own values, and fills the section list and the content size. The attribute queries only read
 * those results, so they answer from the last preparation until it runs again. Both scrolling
 * directions share one algorithm, written in cross and main coordinates and turned into real
 * rectangles by Axis.
 */
#include "platform/ui/UICollectionViewFlowLayout.h"

#include <algorithm>
#include <optional>

namespace {

// Sizes and rectangles in the layout's own terms: "cross" runs along a line, "main" along
// the scrolling direction.
struct Axis {
    bool vertical;
    double cross(CGSize s) const { return vertical ? s.width : s.height; }
    double main(CGSize s) const { return vertical ? s.height : s.width; }
    // Swaps the pairs for horizontal scrolling: cross 5, main 100 becomes the point (5, 100) when
    // vertical and (100, 5) when horizontal.
    CGRect rect(double cross, double main, double crossSize, double mainSize) const {
        return vertical ? CGRectMake(cross, main, crossSize, mainSize) : CGRectMake(main, cross, mainSize, crossSize);
    }
    double mainMin(CGRect r) const { return vertical ? CGRectGetMinY(r) : CGRectGetMinX(r); }
    double mainMax(CGRect r) const { return vertical ? CGRectGetMaxY(r) : CGRectGetMaxX(r); }
};

}  // namespace

void UICollectionViewFlowLayout::setScrollDirection(UICollectionViewScrollDirection direction) {
    direction_ = direction;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setItemSize(CGSize size) {
    itemSize_ = size;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
    interitemSpacing_ = spacing;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setSectionInset(UIEdgeInsets inset) {
    sectionInset_ = inset;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setHeaderReferenceSize(CGSize size) {
    headerSize_ = size;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setFooterReferenceSize(CGSize size) {
    footerSize_ = size;
    invalidateLayout();
}

// Rebuilds everything from empty, with main as a running position along the scrolling axis that
// each header, inset, line and footer pushes forward. Without a collection view the layout stays
// empty.
void UICollectionViewFlowLayout::prepareLayout() {
    sections_.clear();
    contentSize_ = CGSizeZero;
    UICollectionView* view = collectionView();
    if (!view) return;
    Axis axis{direction_ == UICollectionViewScrollDirection::Vertical};
    // Null when the delegate is gone or does not implement the flow layout's questions; the
    // layout's own values then serve for every section.
    auto sizes = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(view->delegate().lock());
    UIEdgeInsets content = view->contentInset();
    CGSize visible = view->bounds().size;
    double crossTotal = axis.vertical ? visible.width - content.left - content.right : visible.height - content.top - content.bottom;
    // Insets larger than the view would give a negative line length, so it stops at zero.
    crossTotal = std::max(0.0, crossTotal);

    double main = 0;
    std::int64_t count = view->numberOfSections();
    sections_.resize(std::size_t(count));
    for (std::int64_t s = 0; s < count; ++s) {
        Section& section = sections_[std::size_t(s)];
        section.start = main;
        UIEdgeInsets inset = sectionInset_;
        double line = lineSpacing_, gap = interitemSpacing_;
        CGSize header = headerSize_, footer = footerSize_;
        if (sizes) {
            inset = sizes->insetForSectionAtIndex(*view, *this, s).value_or(inset);
            line = sizes->minimumLineSpacingForSectionAtIndex(*view, *this, s).value_or(line);
            gap = sizes->minimumInteritemSpacingForSectionAtIndex(*view, *this, s).value_or(gap);
            header = sizes->referenceSizeForHeaderInSection(*view, *this, s).value_or(header);
            footer = sizes->referenceSizeForFooterInSection(*view, *this, s).value_or(footer);
        }
        double crossStart = axis.vertical ? inset.left : inset.top;
        double crossEnd = axis.vertical ? inset.right : inset.bottom;
        double mainStart = axis.vertical ? inset.top : inset.left;
        double mainEnd = axis.vertical ? inset.bottom : inset.right;
        double available = std::max(0.0, crossTotal - crossStart - crossEnd);

        // A header without length along the scrolling axis takes no room and keeps its default
        // rectangle. Its cross size is ignored, since a header spans the whole of crossTotal.
        if (axis.main(header) > 0) {
            section.header = axis.rect(0, main, crossTotal, axis.main(header));
            main += axis.main(header);
        }
        main += mainStart;

        std::int64_t n = view->numberOfItemsInSection(s);
        std::vector<CGSize> itemSizes(std::size_t(n), itemSize_);
        if (sizes)
            for (std::int64_t i = 0; i < n; ++i)
                itemSizes[std::size_t(i)] =
                    sizes->sizeForItemAtIndexPath(*view, *this, NSIndexPath::indexPathForItem(i, s)).value_or(itemSize_);
        section.items.resize(std::size_t(n));
        std::optional<double> lineSpacing;  // of the last spread line of several items
        std::size_t i = 0;
        while (i < std::size_t(n)) {
            // The first item is taken without a fit test, so one wider than the line still gets a
            // line of its own and the loop moves on.
            std::size_t j = i + 1;
            double used = axis.cross(itemSizes[i]);
            double lineMain = axis.main(itemSizes[i]);
            // The small tolerance keeps rounding from wrapping an item that fits exactly. With 320
            // available, items of 100 and a gap of 10, used goes 100, 210, 320, and the third item
            // stays.
            while (j < std::size_t(n) && used + gap + axis.cross(itemSizes[j]) <= available + 1e-9) {
                used += gap + axis.cross(itemSizes[j]);
                lineMain = std::max(lineMain, axis.main(itemSizes[j]));
                ++j;
            }
            bool last = j == std::size_t(n);
            std::size_t items = j - i;
            // A line that is not the last shares out its spare room. With 300 available, items of
            // 90 and a gap of 10, three items use 290; the other 10 is split over two gaps, so
            // spacing becomes 15. A lone item is centred instead, which also avoids dividing by
            // zero gaps.
            double x = crossStart, spacing = gap;
            if (!last && items == 1) x = crossStart + std::max(0.0, (available - used) / 2);
            else if (!last) spacing = gap + std::max(0.0, available - used) / double(items - 1);
            // The last line keeps the spacing of the line above where it fits, so that its
            // items stand under those above instead of drifting to the left.
            else if (items > 1 && lineSpacing && used + double(items - 1) * (*lineSpacing - gap) <= available + 1e-9)
                spacing = *lineSpacing;
            // Continuing that example, a last line of two items uses 190, and 190 + 1 * (15 - 10)
            // = 195 fits in 300, so it takes 15 as well. A section with a single line has nothing
            // to copy and uses the plain gap.
            if (!last && items > 1) lineSpacing = spacing;
            for (std::size_t k = i; k < j; ++k) {
                CGSize size = itemSizes[k];
                // Shorter items are centred within the line's thickness: an item of 40 in a line
                // of 60 starts 10 further in.
                section.items[k] = axis.rect(x, main + (lineMain - axis.main(size)) / 2, axis.cross(size), axis.main(size));
                x += axis.cross(size) + spacing;
            }
            // Keeps the extent and item range of the line so that rect queries can skip whole
            // lines.
            section.lines.push_back({main, main + lineMain, i, items});
            main += lineMain;
            // Line spacing goes between lines only; after the last one the section inset follows
            // directly.
            if (!last) main += line;
            i = j;
        }
        // A section without items skips the loop above but still takes up its insets, header and
        // footer.
        main += mainEnd;
        if (axis.main(footer) > 0) {
            section.footer = axis.rect(0, main, crossTotal, axis.main(footer));
            main += axis.main(footer);
        }
        section.end = main;
    }
    contentSize_ = axis.vertical ? CGSizeMake(crossTotal, main) : CGSizeMake(main, crossTotal);
}

CGSize UICollectionViewFlowLayout::collectionViewContentSize() const { return contentSize_; }

// Narrows the search in stages: sections by their extent, then lines, then single items. An
// element that ends exactly where the rect begins is left out by the section and line tests.
std::vector<UICollectionViewLayoutAttributesPtr> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(CGRect rect) const {
    std::vector<UICollectionViewLayoutAttributesPtr> out;
    Axis axis{direction_ == UICollectionViewScrollDirection::Vertical};
    double low = axis.mainMin(rect), high = axis.mainMax(rect);
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        if (section.end <= low || section.start >= high) continue;
        if (CGRectIntersectsRect(section.header, rect))
            out.push_back(layoutAttributesForSupplementaryViewOfKind(UICollectionElementKindSectionHeader,
                                                                     NSIndexPath::indexPathForItem(0, std::int64_t(s))));
        // The lines are in order along the scrolling axis: start at the first that reaches in.
        auto line = std::partition_point(section.lines.begin(), section.lines.end(),
                                         [low](const Line& l) { return l.end <= low; });
        // Stops at the first line that begins at or beyond the far edge. Like the search above,
        // this depends on the lines being stored in order along the axis.
        for (; line != section.lines.end() && line->start < high; ++line)
            for (std::size_t k = line->first; k < line->first + line->count; ++k) {
                // A line may reach into the rect while one of its items does not, either because
                // the item is thinner than the line or because the rect covers only part of the
                // line's length.
                if (!CGRectIntersectsRect(section.items[k], rect)) continue;
                auto a = UICollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(
                    NSIndexPath::indexPathForItem(std::int64_t(k), std::int64_t(s)));
                a->setFrame(section.items[k]);
                out.push_back(std::move(a));
            }
        if (CGRectIntersectsRect(section.footer, rect))
            out.push_back(layoutAttributesForSupplementaryViewOfKind(UICollectionElementKindSectionFooter,
                                                                     NSIndexPath::indexPathForItem(0, std::int64_t(s))));
    }
    return out;
}

// Answers nullptr for an index outside the prepared sections and items, which includes any index
// before the first preparation.
UICollectionViewLayoutAttributesPtr UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const {
    if (indexPath.section() < 0 || std::size_t(indexPath.section()) >= sections_.size()) return nullptr;
    const Section& section = sections_[std::size_t(indexPath.section())];
    if (indexPath.item() < 0 || std::size_t(indexPath.item()) >= section.items.size()) return nullptr;
    auto a = UICollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(indexPath);
    a->setFrame(section.items[std::size_t(indexPath.item())]);
    return a;
}

UICollectionViewLayoutAttributesPtr UICollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const NSIndexPath& indexPath) const {
    if (indexPath.section() < 0 || std::size_t(indexPath.section()) >= sections_.size()) return nullptr;
    const Section& section = sections_[std::size_t(indexPath.section())];
    CGRect frame;
    if (kind == UICollectionElementKindSectionHeader) frame = section.header;
    else if (kind == UICollectionElementKindSectionFooter) frame = section.footer;
    else return nullptr;
    // A section without this header or footer still has an empty rectangle, which is reported as
    // no element at all.
    if (CGRectIsEmpty(frame)) return nullptr;
    auto a = UICollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(kind, indexPath);
    a->setFrame(frame);
    // Headers and footers draw above the items they introduce.
    a->setZIndex(10);
    return a;
}

// The cross size of the bounds feeds crossTotal in prepareLayout, and the main size is not used
// there, so a change in the latter leaves the frames as they are.
bool UICollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const {
    UICollectionView* view = collectionView();
    if (!view) return false;
    CGSize old = view->bounds().size;
    // Only the length of a line matters: scrolling along the lines does not.
    return direction_ == UICollectionViewScrollDirection::Vertical ? old.width != newBounds.size.width
                                                                    : old.height != newBounds.size.height;
}
