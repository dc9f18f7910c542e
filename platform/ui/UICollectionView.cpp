/*
 * Shows a data source's items where a layout object puts them, with views made only for the
 * visible area and a small margin. Reloads and layout changes just mark things stale;
 * layoutSubviews() then reloads, prepares the layout and calls updateVisibleViews(), which
 * recycles what left and asks the data source for what came in. Inserts, deletes and moves gather
 * in counts_ and are applied together when the outermost batch ends. Cells, selection and
 * interactive movement all go by index path, so each must follow when an update renumbers the
 * items.
 */
#include "platform/ui/UICollectionView.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UITouch.h"

namespace {

// Text for the error messages: section 0, item 3 reads {length = 2, path = 0 - 3}.
std::string pathText(const NSIndexPath& path) {
    return "{length = 2, path = " + std::to_string(path.section()) + " - " + std::to_string(path.item()) + "}";
}

}  // namespace

UICollectionView::UICollectionView(CGRect frame, UICollectionViewLayoutPtr layout)
    : UIScrollView(frame),
      counts_(ListCounts::asking(*this, dataSource_, &UICollectionViewDataSource::numberOfSectionsInCollectionView, &UICollectionViewDataSource::numberOfItemsInSection)),
      selection_(cells_.selectedShower(), cells_.highlightedShower()) {
    setBackgroundColor(UIColor::blackColor());
    setAlwaysBounceVertical(false);
    if (!layout)
        NSException::raise(NSInvalidArgumentException,
                           "UICollectionView must be initialized with a non-nil layout parameter");
    layout_ = std::move(layout);
    // A layout serves one collection view at a time. Taking it from another leaves that view's
    // layout_ null, which is why the other methods test layout_ before using it.
    if (layout_->collectionView()) layout_->collectionView()->layout_.reset();
    layout_->setCollectionView(this);
}

UICollectionView::~UICollectionView() {
    // Clears the link back so a layout that outlives the view does not point to it, but leaves the
    // link alone if it names another view.
    if (layout_ && layout_->collectionView() == this) layout_->setCollectionView(nullptr);
}

// A null layout, or the one already in place, changes nothing. The new layout is invalidated
// because it may hold positions worked out for another view. Cells stay up until the next layout
// pass, which moves those still wanted and recycles the rest.
void UICollectionView::setCollectionViewLayout(UICollectionViewLayoutPtr layout, bool) {
    if (!layout || layout == layout_) return;
    if (layout_) layout_->setCollectionView(nullptr);
    if (layout->collectionView() && layout->collectionView() != this) layout->collectionView()->layout_.reset();
    layout_ = std::move(layout);
    layout_->setCollectionView(this);
    layout_->invalidateLayout();
    setNeedsLayout();
}

void UICollectionView::setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // The shown cells and counts came from the old source, so changing it asks for a reload.
    reloadData();
}

void UICollectionView::setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate) {
    // Kept twice: here with its full type for the item calls, and in the scroll view for the
    // scrolling ones. The layout is invalidated so that nothing worked out under the old delegate
    // is kept.
    delegate_ = delegate;
    UIScrollView::setDelegate(std::move(delegate));
    if (layout_) layout_->invalidateLayout();
}

void UICollectionView::setBackgroundView(UIViewPtr view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 puts it behind the cells, and orderByZIndex() counts on finding it there.
        insertSubview(backgroundView_, 0);
    }
}

// Registration and reuse ----------------------------------------------------------------------

void UICollectionView::registerClass(Class<UICollectionViewCell> cellClass, const std::string& identifier) {
    cellPool_.registerClass(std::move(cellClass), identifier);
}

void UICollectionView::registerClassForSupplementaryViewOfKind(Class<UICollectionReusableView> viewClass,
                                                               const std::string& kind, const std::string& identifier) {
    // Each kind has its own pool, made on first use, so a header and a footer may share an
    // identifier.
    supplementaryPools_[kind].registerClass(std::move(viewClass), identifier);
}

UICollectionViewCellPtr UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                 const NSIndexPath& indexPath) {
    UICollectionViewCellPtr cell = cellPool_.dequeue(identifier);
    if (!cell)
        NSException::raise(NSInternalInconsistencyException,
                           "could not dequeue a view of kind: UICollectionElementKindCell with identifier " + identifier +
                               " - must register a nib or a class for the identifier");
    // The cell gets its place before the data source fills it, so its size is already right for
    // the item. Animation is off so that a reused cell does not slide in from its last place.
    if (layout_)
        if (auto attributes = layout_->layoutAttributesForItemAtIndexPath(indexPath))
            UIView::performWithoutAnimation([&] { cell->applyLayoutAttributes(*attributes); });
    return cell;
}

UICollectionReusableViewPtr UICollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                     const std::string& identifier,
                                                                                     const NSIndexPath& indexPath) {
    // An unknown kind makes an empty pool here and then raises below, as an unregistered
    // identifier does.
    UICollectionReusableViewPtr view = supplementaryPools_[kind].dequeue(identifier);
    if (!view)
        NSException::raise(NSInternalInconsistencyException, "could not dequeue a view of kind: " + kind + " with identifier " +
                                                                 identifier +
                                                                 " - must register a nib or a class for the identifier");
    if (layout_)
        if (auto attributes = layout_->layoutAttributesForSupplementaryViewOfKind(kind, indexPath))
            UIView::performWithoutAnimation([&] { view->applyLayoutAttributes(*attributes); });
    return view;
}

// The delegate hears of it while the cell is still in the view. The z-index entry is keyed by the
// bare pointer, so it must go before the cell can be freed or handed out again; orderByZIndex()
// would otherwise count the cell as placed.
void UICollectionView::recycleCell(const NSIndexPath& indexPath, const UICollectionViewCellPtr& cell) {
    if (auto delegate = delegate_.lock()) delegate->didEndDisplayingCell(*this, *cell, indexPath);
    cell->removeFromSuperview();
    zIndexes_.erase(cell.get());
    cellPool_.recycle(cell);
}

void UICollectionView::recycleSupplementary(const SupplementaryKey& key, const UICollectionReusableViewPtr& view) {
    view->removeFromSuperview();
    zIndexes_.erase(view.get());
    // The first half of the key is the kind, which picks the pool the view came from.
    supplementaryPools_[key.first].recycle(view);
}

// Data ----------------------------------------------------------------------------------------

std::int64_t UICollectionView::numberOfSections() { return counts_.numberOfSections(); }

std::int64_t UICollectionView::numberOfItemsInSection(std::int64_t section) { return counts_.numberOfItemsInSection(section); }

bool UICollectionView::isValid(const NSIndexPath& indexPath) { return counts_.contains(indexPath); }

// Only marks the data as stale. Several calls before the next layout pass lead to one reload, and
// the old cells stay on screen until then.
void UICollectionView::reloadData() {
    counts_.setStale();
    reloadPending_ = true;
    setNeedsLayoutOnNextTurn();
}

void UICollectionView::setNeedsLayoutOnNextTurn() { setNeedsLayout(); }

void UICollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths) {
    addUpdate([&](Updates& u) { u.reloads.insert(u.reloads.end(), indexPaths.begin(), indexPaths.end()); });
}

void UICollectionView::reloadSections(const std::set<std::int64_t>& sections) {
    addUpdate([&](Updates& u) { u.reloadedSections.insert(sections.begin(), sections.end()); });
}

void UICollectionView::performReload() {
    // Cleared first, so a reloadData() called by the delegate while its cells are recycled sets
    // the flag again for a later pass instead of being lost.
    reloadPending_ = false;
    counts_.counts();
    cells_.recycleAll([this](const NSIndexPath& p, const UICollectionViewCellPtr& cell) { recycleCell(p, cell); });
    supplementary_.recycleAll([this](const SupplementaryKey& key, const UICollectionReusableViewPtr& view) { recycleSupplementary(key, view); });
    // As on the platform, a reload forgets the selection.
    selection_.forget();
    if (layout_) layout_->invalidateLayout();
}

// Layout --------------------------------------------------------------------------------------

void UICollectionView::setFrame(CGRect frame) {
    CGRect b = bounds();
    CGRect next{b.origin, CGRectStandardize(frame).size};
    // Only a change of size matters here: moving the view within its parent leaves the content as
    // it was. Going from 320 by 400 at x 0 to the same size at x 10 does not ask the layout.
    if (layout_ && next.size != b.size && layout_->shouldInvalidateLayoutForBoundsChange(next)) layout_->invalidateLayout();
    UIScrollView::setFrame(frame);
}

void UICollectionView::setBounds(CGRect bounds) {
    // The bounds origin is the scroll offset, so a change of offset alone asks the layout too. The
    // test must come before the base call, while bounds() still gives the old value.
    if (layout_ && CGRectStandardize(bounds) != this->bounds() && layout_->shouldInvalidateLayoutForBoundsChange(bounds))
        layout_->invalidateLayout();
    UIScrollView::setBounds(bounds);
}

void UICollectionView::prepareLayoutIfNeeded() {
    if (!layout_ || layout_->isValid()) return;
    layout_->prepareLayout();
    // Marked before the content size and offset are set, so that if those calls invalidate the
    // layout again, the mark does not wipe that out.
    layout_->markPrepared();
    setContentSize(layout_->collectionViewContentSize());
    // Content that shrank under the view pulls a scrolled-away offset back, unless a finger
    // holds it.
    if (!isDragging() && !isDecelerating()) {
        CGPoint offset = contentOffset(), high = maximumContentOffset(), low = minimumContentOffset();
        // With no insets, content shrinking from 1000 to 600 in a view 400 tall lowers the limit
        // to 200, so an offset of 500 becomes 200. The low limit is applied last and wins if the
        // high one falls below it.
        CGPoint fixed{std::max(low.x, std::min(offset.x, high.x)), std::max(low.y, std::min(offset.y, high.y))};
        if (fixed != offset) setContentOffset(fixed);
    }
}

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // Adding cells or calling the delegate can set off another layout pass while
    // updateVisibleViews() is still looping. Going on here would change the cells under that loop.
    if (cells_.isPlacing()) return;
    // The order matters: the reload invalidates the layout, the layout must be prepared from the
    // new data, and only then can the visible views be worked out.
    if (reloadPending_) performReload();
    prepareLayoutIfNeeded();
    if (backgroundView_) {
        // The bounds move with the scroll offset, so taking them as the frame keeps the background
        // still while the content scrolls.
        backgroundView_->setFrame(bounds());
        if (!subviews().empty() && subviews().front() != backgroundView_) sendSubviewToBack(backgroundView_.get());
    }
    updateVisibleViews();
}

void UICollectionView::updateVisibleViews() {
    if (!layout_) return;
    // Held to the end of the function; while it lives, layoutSubviews() returns early.
    auto placing = cells_.placing();

    // The visible rect and a tenth of a screen on either side along the scrolling axes, so
    // a small scroll finds its cells ready.
    CGRect visible = bounds();
    double mx = canScrollHorizontally() ? visible.size.width / 10 : 0;
    // A view 480 tall that scrolls vertically gets 48 points more above and below, so the area is
    // 576 tall. An axis that cannot scroll gets no margin.
    double my = canScrollVertically() ? visible.size.height / 10 : 0;
    CGRect area = CGRectInset(visible, -mx, -my);
    // A view without area asks for nothing, so every shown view goes back to its pool below.
    std::vector<UICollectionViewLayoutAttributesPtr> all =
        CGRectIsEmpty(visible) ? std::vector<UICollectionViewLayoutAttributesPtr>() : layout_->layoutAttributesForElementsInRect(area);

    // Keyed by path, so if the layout lists an item twice the later attributes count and one cell
    // is made. The maps also fix the order in which the data source is asked: by section, then
    // item.
    std::map<NSIndexPath, UICollectionViewLayoutAttributesPtr> wantedCells;
    std::map<SupplementaryKey, UICollectionViewLayoutAttributesPtr> wantedSupplementary;
    for (const auto& a : all) {
        if (!a) continue;
        if (a->representedElementCategory() == UICollectionElementCategory::Cell) {
            // A layout may still name items beyond the present counts. They are dropped here, so
            // the data source is not asked for an item it does not have.
            if (isValid(a->indexPath())) wantedCells[a->indexPath()] = a;
        } else if (a->representedElementCategory() == UICollectionElementCategory::SupplementaryView) {
            // Only the section is checked, so an empty section can still have its header or
            // footer.
            if (a->indexPath().section() >= 0 && a->indexPath().section() < numberOfSections())
                wantedSupplementary[{a->representedElementKind(), a->indexPath()}] = a;
        }
    }

    // What left the area goes back to the pools first, so the new items reuse it.
    cells_.keepOnly(wantedCells, [this](const NSIndexPath& p, const UICollectionViewCellPtr& cell) { recycleCell(p, cell); });
    supplementary_.keepOnly(wantedSupplementary, [this](const SupplementaryKey& key, const UICollectionReusableViewPtr& view) {
        recycleSupplementary(key, view);
    });

    // Locked once for the whole pass, so both stay alive even if a callback lets go of them.
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    for (const auto& [path, attributes] : wantedCells) {
        if (auto shown = cells_.cellAt(path)) {
            // A cell already shown is moved, not asked for again. Animation is left as it is, so a
            // layout change made inside an animation block slides the cells.
            shown->applyLayoutAttributes(*attributes);
            zIndexes_[shown.get()] = attributes->zIndex();
            continue;
        }
        // Without a data source the cells already shown are still placed, but no new ones appear.
        if (!source) continue;
        UICollectionViewCellPtr cell = source->cellForItemAtIndexPath(*this, path);
        if (!cell)
            NSException::raise(NSInternalInconsistencyException,
                               "the collection view's data source did not return a valid cell from "
                               "-collectionView:cellForItemAtIndexPath: for index path " + pathText(path));
        // The cell will later be handed back to a pool that works by identifier, so one made
        // without a pool is refused here.
        if (cell->reuseIdentifier().empty())
            NSException::raise(NSInternalInconsistencyException,
                               "the cell returned from -collectionView:cellForItemAtIndexPath: does not have a "
                               "reuseIdentifier - cells must be retrieved by calling "
                               "-dequeueReusableCellWithReuseIdentifier:forIndexPath:");
        // Attributes are applied again because the data source may have altered the cell since it
        // was dequeued. The capture names attributes outright because a structured binding cannot
        // be captured by a plain [&] before C++20.
        UIView::performWithoutAnimation([&, &attributes = attributes] { cell->applyLayoutAttributes(*attributes); });
        // The cell is stored before showOn(), which needs to find it by path to give it the item's
        // selected look; a reused cell may have served another item. The delegate is told before
        // the cell enters the view.
        cells_.put(path, cell);
        selection_.showOn(path);
        zIndexes_[cell.get()] = attributes->zIndex();
        if (delegate) delegate->willDisplayCell(*this, *cell, path);
        addSubview(cell);
    }
    for (const auto& [key, attributes] : wantedSupplementary) {
        if (auto shown = supplementary_.cellAt(key)) {
            shown->applyLayoutAttributes(*attributes);
            zIndexes_[shown.get()] = attributes->zIndex();
            continue;
        }
        if (!source) continue;
        UICollectionReusableViewPtr view = source->viewForSupplementaryElementOfKind(*this, key.first, key.second);
        // Unlike a cell, a supplementary view may be missing. Nothing is stored for it, so the
        // data source is asked again on the next pass.
        if (!view) continue;
        UIView::performWithoutAnimation([&, &attributes = attributes] { view->applyLayoutAttributes(*attributes); });
        supplementary_.put(key, view);
        zIndexes_[view.get()] = attributes->zIndex();
        if (delegate) delegate->willDisplaySupplementaryView(*this, *view, key.first, key.second);
        addSubview(view);
    }
    orderByZIndex();
}

// Cells and supplementary views sit in z-index order (a stable sort keeps the rest as they
// are), at the back of the subviews: views others add on top stay on top.
void UICollectionView::orderByZIndex() {
    // Views without a z-index entry were added by others, or are the background, and take no part
    // in the sorting.
    std::vector<UIView*> managed;
    for (const auto& v : subviews())
        if (zIndexes_.count(v.get())) managed.push_back(v.get());
    std::vector<UIView*> sorted = managed;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const UIView* a, const UIView* b) { return zIndexes_.at(a) < zIndexes_.at(b); });
    bool inPlace = sorted == managed;
    // The background holds index 0 when there is one, so the cells start at 1.
    std::size_t base = backgroundView_ && backgroundView_->superview() == this ? 1 : 0;
    if (inPlace) {
        // Already ordered; they only need to be at the back.
        for (std::size_t i = 0; i < sorted.size(); ++i)
            if (base + i >= subviews().size() || subviews()[base + i].get() != sorted[i]) {
                // The order can be right and the places still wrong: with background, cell, a
                // caller's view, cell, the second cell sits at 3 instead of 2 and has to move
                // below the caller's view.
                inPlace = false;
                break;
            }
        // Leaving early means that a pass which changed nothing moves no subviews.
        if (inPlace) return;
    }
    // Going upwards, each insertion settles one index and does not disturb those below it, which
    // pushes the other views to the top.
    for (std::size_t i = 0; i < sorted.size(); ++i) insertSubview(sorted[i]->self(), base + i);
}

// Queries -------------------------------------------------------------------------------------

UICollectionViewLayoutAttributesPtr UICollectionView::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) {
    // Pending work is carried out first; otherwise the answer would describe the data or layout
    // from before the change.
    if (reloadPending_ || (layout_ && !layout_->isValid())) layoutIfNeeded();
    return layout_ ? layout_->layoutAttributesForItemAtIndexPath(indexPath) : nullptr;
}

UICollectionViewLayoutAttributesPtr UICollectionView::layoutAttributesForSupplementaryElementOfKind(const std::string& kind,
                                                                                                   const NSIndexPath& indexPath) {
    if (reloadPending_ || (layout_ && !layout_->isValid())) layoutIfNeeded();
    return layout_ ? layout_->layoutAttributesForSupplementaryViewOfKind(kind, indexPath) : nullptr;
}

// The point is in content coordinates, like the layout's frames. Only the layout's attributes are
// consulted, so an item can be found even if it has no cell at the moment.
std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) {
    if (reloadPending_ || (layout_ && !layout_->isValid())) layoutIfNeeded();
    if (!layout_) return std::nullopt;
    std::optional<NSIndexPath> found;
    std::int64_t z = 0;
    // Asks for a one-point square around the point to get the candidates; the test against each
    // frame then decides exactly.
    for (const auto& a : layout_->layoutAttributesForElementsInRect(CGRectMake(point.x - 0.5, point.y - 0.5, 1, 1))) {
        if (!a || a->representedElementCategory() != UICollectionElementCategory::Cell) continue;
        if (!CGRectContainsPoint(a->frame(), point) || !isValid(a->indexPath())) continue;
        // The highest z-index wins, and among equals the one the layout lists later. The first hit
        // is taken whatever its z-index, so negative values work too.
        if (!found || a->zIndex() >= z) {
            found = a->indexPath();
            z = a->zIndex();
        }
    }
    return found;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const UICollectionViewCell* cell) const { return cells_.indexPathOf(cell); }

// Null when the item has no cell at the moment; none is made for it and no layout is run.
UICollectionViewCellPtr UICollectionView::cellForItemAtIndexPath(const NSIndexPath& indexPath) const { return cells_.cellAt(indexPath); }

// Passes the plain bounds, because cells_ also holds cells made ready in the margin that are not
// on screen yet.
std::vector<UICollectionViewCellPtr> UICollectionView::visibleCells() const { return cells_.visibleCells(bounds()); }

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() const { return cells_.visibleIndexPaths(bounds()); }

UICollectionReusableViewPtr UICollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                             const NSIndexPath& indexPath) const {
    return supplementary_.cellAt({kind, indexPath});
}

// Selection -----------------------------------------------------------------------------------

std::vector<NSIndexPath> UICollectionView::indexPathsForSelectedItems() const { return selection_.selectedItems(); }

// Made anew for each selection call. The hooks hold the delegate strongly and the view by a bare
// pointer, so they are meant for the length of that call and must not be stored. Without a
// delegate only the validity check is set.
ListSelection::Hooks UICollectionView::selectionHooks() {
    ListSelection::Hooks hooks;
    hooks.isValid = [this](const NSIndexPath& p) { return isValid(p); };
    auto delegate = delegate_.lock();
    if (!delegate) return hooks;
    hooks.shouldHighlight = [this, delegate](const NSIndexPath& p) { return delegate->shouldHighlightItemAtIndexPath(*this, p); };
    hooks.didHighlight = [this, delegate](const NSIndexPath& p, bool on) {
        if (on) delegate->didHighlightItemAtIndexPath(*this, p);
        else delegate->didUnhighlightItemAtIndexPath(*this, p);
    };
    // The hook may answer with a path or with nullopt to refuse. A plain yes or no from the
    // delegate becomes the same path or nullopt, so it cannot redirect the selection to another
    // item.
    hooks.willSelect = [this, delegate](const NSIndexPath& p) {
        return delegate->shouldSelectItemAtIndexPath(*this, p) ? std::optional<NSIndexPath>(p) : std::nullopt;
    };
    hooks.willDeselect = [this, delegate](const NSIndexPath& p) {
        return delegate->shouldDeselectItemAtIndexPath(*this, p) ? std::optional<NSIndexPath>(p) : std::nullopt;
    };
    hooks.didSelect = [this, delegate](const NSIndexPath& p) { delegate->didSelectItemAtIndexPath(*this, p); };
    hooks.didDeselect = [this, delegate](const NSIndexPath& p) { delegate->didDeselectItemAtIndexPath(*this, p); };
    return hooks;
}

void UICollectionView::selectItemAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated, unsigned scrollPosition) {
    // A reload asked for in this turn happens first, so the selection meets the new data.
    layoutIfNeeded();
    selection_.selectByCode(indexPath, selectionHooks());
    // None here means select without scrolling. In scrollToItemAtIndexPath() the same value
    // scrolls just far enough to show the item.
    if (indexPath && isValid(*indexPath) && scrollPosition != UICollectionViewScrollPositionNone)
        scrollToItemAtIndexPath(*indexPath, scrollPosition, animated);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& indexPath, bool) { selection_.deselectByCode(indexPath); }

void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& indexPath, unsigned position, bool animated) {
    // Brings pending changes in first, so the item's frame belongs to the present data.
    layoutIfNeeded();
    auto attributes = layout_ ? layout_->layoutAttributesForItemAtIndexPath(indexPath) : nullptr;
    if (!attributes || !isValid(indexPath)) return;
    CGRect item = attributes->frame();
    CGRect b = bounds();
    CGPoint offset = b.origin;
    // For an item from 1000 to 1100 in a view 400 tall, top gives 1000, centred 850 and bottom
    // 700. One vertical and one horizontal flag can be combined; if two on the same axis are set,
    // the one tested first wins. An axis without a flag keeps its offset.
    if (position & UICollectionViewScrollPositionTop) offset.y = item.origin.y;
    else if (position & UICollectionViewScrollPositionCenteredVertically) offset.y = CGRectGetMidY(item) - b.size.height / 2;
    else if (position & UICollectionViewScrollPositionBottom) offset.y = CGRectGetMaxY(item) - b.size.height;
    if (position & UICollectionViewScrollPositionLeft) offset.x = item.origin.x;
    else if (position & UICollectionViewScrollPositionCenteredHorizontally) offset.x = CGRectGetMidX(item) - b.size.width / 2;
    else if (position & UICollectionViewScrollPositionRight) offset.x = CGRectGetMaxX(item) - b.size.width;
    if (position == UICollectionViewScrollPositionNone) {
        scrollRectToVisible(item, animated);
        return;
    }
    // Items near the end cannot reach the wanted place: with a highest offset of 800, the 1000
    // asked for becomes 800.
    CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    offset = {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
    setContentOffset(offset, animated);
    // After a jump the cells at the new offset are made at once, so a caller can fetch them with
    // cellForItemAtIndexPath() straight away.
    if (!animated) layoutIfNeeded();
}

// Touches: a tap on a cell selects it -----------------------------------------------------------

void UICollectionView::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    // One touch of the set decides which item is under the finger. touchBegan() also gets the
    // hooks, through which the delegate can refuse the highlight.
    if (!touches.empty()) selection_.touchBegan(cells_.itemUnderTouch(this, *touches.begin()), selectionHooks());
}

void UICollectionView::touchesMoved(const std::set<UITouch*>&, UIEvent*) {}

void UICollectionView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    auto keep = self();  // a delegate may let the list go
    // The selection learns whether the finger came up on the item that was highlighted, so lifting
    // it elsewhere can be told from a tap.
    selection_.touchEnded(cells_.touchIsOnItem(selection_.highlighted(), touches), selectionHooks());
}

void UICollectionView::touchesCancelled(const std::set<UITouch*>&, UIEvent*) { selection_.touchCancelled(selectionHooks()); }

// Batch updates -------------------------------------------------------------------------------

void UICollectionView::addUpdate(const std::function<void(Updates&)>& add) {
    // Every single change runs as a batch of its own. Called inside performBatchUpdates() it is
    // nested and joins the outer batch, so nothing is applied until that one ends.
    performBatchUpdates([&] { add(counts_.batch()); });
}

void UICollectionView::insertItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths) {
    addUpdate([&](Updates& u) { u.inserts.insert(u.inserts.end(), indexPaths.begin(), indexPaths.end()); });
}

void UICollectionView::deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths) {
    addUpdate([&](Updates& u) { u.deletes.insert(u.deletes.end(), indexPaths.begin(), indexPaths.end()); });
}

void UICollectionView::moveItemAtIndexPath(const NSIndexPath& indexPath, const NSIndexPath& newIndexPath) {
    // Both paths are kept as a pair: the old one counts in the list before the batch, the new one
    // in the list after it.
    addUpdate([&](Updates& u) { u.moves.emplace_back(indexPath, newIndexPath); });
}

void UICollectionView::insertSections(const std::set<std::int64_t>& sections) {
    addUpdate([&](Updates& u) { u.insertedSections.insert(sections.begin(), sections.end()); });
}

void UICollectionView::deleteSections(const std::set<std::int64_t>& sections) {
    addUpdate([&](Updates& u) { u.deletedSections.insert(sections.begin(), sections.end()); });
}

void UICollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    // A pending reload lands first: the updates describe changes from the data as shown.
    if (!counts_.inBatch() && reloadPending_) layoutIfNeeded();
    counts_.beginBatch();
    try {
        if (updates) updates();
    } catch (...) {
        // Closes the batch and drops what it gathered. Left open, it would make every later update
        // look nested, and none would be applied.
        counts_.endBatch();
        throw;
    }
    // Only the outermost batch gets its changes back here; an inner one gets nothing and falls
    // through.
    if (auto changes = counts_.endBatch()) {
        applyUpdates(*changes, std::move(completion));
        return;
    }
    // Nested: joins the outer batch; its completion still runs.
    if (completion) DispatchQueue::main()->async([completion] { completion(true); });
}

void UICollectionView::applyUpdates(const Updates& u, std::function<void(bool)> completion) {
    // Maps each surviving item's old path to its new one. Deleting item 1 of three in a section
    // gives 0 to 0 and 2 to 1, with no entry for the deleted item.
    std::map<NSIndexPath, NSIndexPath> newOfOldItem = counts_.apply(u, "item");
    // Cells that stay keep their views under their new places; the others go back to the
    // pools. Supplementary views are made again.
    auto before = cells_.carryThrough(newOfOldItem, [this](const NSIndexPath& p, const UICollectionViewCellPtr& cell) { recycleCell(p, cell); });
    supplementary_.recycleAll([this](const SupplementaryKey& key, const UICollectionReusableViewPtr& view) { recycleSupplementary(key, view); });
    // Must come before updateVisibleViews(), which asks the selection about the new paths when it
    // gives fresh cells their look.
    selection_.follow(newOfOldItem);

    if (layout_) layout_->invalidateLayout();
    // Placed at once instead of in the next layout pass, because the animation needs the cells'
    // final places to set against those in before. Off a window, or with animations disabled, it
    // is told not to animate.
    prepareLayoutIfNeeded();
    updateVisibleViews();
    // Cells that moved slide from where they were; new ones fade in.
    cells_.animate(before, UIView::areAnimationsEnabled() && window() != nullptr, ListCellsUpdateSeconds, std::move(completion));
}

// Interactive movement ------------------------------------------------------------------------

bool UICollectionView::beginInteractiveMovementForItemAtIndexPath(const NSIndexPath& indexPath) {
    layoutIfNeeded();
    // One movement at a time: a second is refused until the first is ended or cancelled.
    if (movingFrom_ || !isValid(indexPath)) return false;
    auto source = dataSource_.lock();
    // An unset answer from the data source counts as no, so an item moves only on a clear yes.
    if (!source || source->canMoveItemAtIndexPath(*this, indexPath) != std::optional<bool>(true)) return false;
    // movingFrom_ stays at the item's path in the data for the whole movement, while movingTo_
    // follows its place on screen. They start out equal.
    movingFrom_ = movingTo_ = indexPath;
    return true;
}

void UICollectionView::updateInteractiveMovementTargetPosition(CGPoint targetPosition) {
    if (!movingFrom_) return;
    auto proposed = indexPathForItemAtPoint(targetPosition);
    // A point over no item, or over the moving item's own slot, leaves the order alone, and only
    // the cell follows the finger.
    if (proposed && *proposed != *movingTo_) {
        NSIndexPath target = *proposed;
        // The delegate is given the path where the movement began, not the present one, and may
        // name another target.
        if (auto delegate = delegate_.lock()) target = delegate->targetIndexPathForMoveFromItemAtIndexPath(*this, *movingFrom_, target);
        // The shown order changes; the data only when the movement ends.
        if (target != *movingTo_ && target.section() == movingTo_->section() && isValid(target)) {
            // A move within one section leaves its item count unchanged, so the counts still agree
            // with the data source, which has not moved anything yet. Dragging item 2 past 3 to 4
            // makes two moves on screen, 2 to 3 and then 3 to 4.
            NSIndexPath from = *movingTo_;
            movingTo_ = target;
            moveItemAtIndexPath(from, target);
        }
    }
    // The moving cell stays under the finger, above the others.
    if (auto cell = cellForItemAtIndexPath(*movingTo_)) {
        UIView::performWithoutAnimation([&] { cell->setCenter(targetPosition); });
        // Set on every call because each layout pass writes the layout's own z-index back. The
        // value 1 lifts the cell over those at 0.
        zIndexes_[cell.get()] = 1;
        orderByZIndex();
    }
}

void UICollectionView::endInteractiveMovement() {
    if (!movingFrom_) return;
    // Copied and cleared before the data source is called, so the movement is already over if it
    // starts another one.
    NSIndexPath from = *movingFrom_, to = *movingTo_;
    movingFrom_.reset();
    movingTo_.reset();
    if (auto cell = cellForItemAtIndexPath(to)) zIndexes_[cell.get()] = 0;
    // The cells are already in the new order, so the data source only catches up, with one call
    // for the whole way: 2 to 4 in the case above. An item dropped where it started is not
    // reported.
    if (from != to)
        if (auto source = dataSource_.lock()) source->moveItemAtIndexPath(*this, from, to);
    // The cell was left under the finger; a fresh layout lets the next pass set it into its slot.
    if (layout_) layout_->invalidateLayout();
}

void UICollectionView::cancelInteractiveMovement() {
    if (!movingFrom_) return;
    NSIndexPath from = *movingFrom_, to = *movingTo_;
    movingFrom_.reset();
    movingTo_.reset();
    if (auto cell = cellForItemAtIndexPath(to)) zIndexes_[cell.get()] = 0;
    // Undoes the order on screen with one move back, and the data source is not told, since its
    // data did not change. If the item had not left its slot, fresh layout is enough to bring the
    // cell home.
    if (from != to) moveItemAtIndexPath(to, from);
    else if (layout_) layout_->invalidateLayout();
}
