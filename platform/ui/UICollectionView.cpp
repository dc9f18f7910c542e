#include "platform/ui/UICollectionView.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UITouch.h"

namespace {

constexpr double kUpdateSeconds = 0.3;

std::string pathText(const NSIndexPath& path) {
    return "{length = 2, path = " + std::to_string(path.section()) + " - " + std::to_string(path.item()) + "}";
}

}  // namespace

UICollectionView::UICollectionView(CGRect frame, UICollectionViewLayoutPtr layout) : UIScrollView(frame) {
    setBackgroundColor(UIColor::blackColor());
    setAlwaysBounceVertical(false);
    if (!layout)
        NSException::raise(NSInvalidArgumentException,
                           "UICollectionView must be initialized with a non-nil layout parameter");
    layout_ = std::move(layout);
    if (layout_->collectionView()) layout_->collectionView()->layout_.reset();
    layout_->setCollectionView(this);
}

UICollectionView::~UICollectionView() {
    if (layout_ && layout_->collectionView() == this) layout_->setCollectionView(nullptr);
}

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
    reloadData();
}

void UICollectionView::setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate) {
    delegate_ = delegate;
    UIScrollView::setDelegate(std::move(delegate));
    if (layout_) layout_->invalidateLayout();
}

void UICollectionView::setBackgroundView(UIViewPtr view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        insertSubview(backgroundView_, 0);
    }
}

// Registration and reuse ----------------------------------------------------------------------

void UICollectionView::registerClass(Class<UICollectionViewCell> cellClass, const std::string& identifier) {
    cellClasses_[identifier] = std::move(cellClass);
}

void UICollectionView::registerClassForSupplementaryViewOfKind(Class<UICollectionReusableView> viewClass,
                                                               const std::string& kind, const std::string& identifier) {
    supplementaryClasses_[kind + "/" + identifier] = std::move(viewClass);
}

UICollectionViewCellPtr UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                 const NSIndexPath& indexPath) {
    UICollectionViewCellPtr cell;
    auto& pool = reusableCells_[identifier];
    if (!pool.empty()) {
        cell = std::static_pointer_cast<UICollectionViewCell>(pool.back());
        pool.pop_back();
        cell->prepareForReuse();
    } else {
        auto it = cellClasses_.find(identifier);
        if (it == cellClasses_.end() || !(cell = it->second.create()))
            NSException::raise(NSInternalInconsistencyException,
                               "could not dequeue a view of kind: UICollectionElementKindCell with identifier " +
                                   identifier + " - must register a nib or a class for the identifier");
        cell->reuseIdentifier_ = identifier;
    }
    if (layout_)
        if (auto attributes = layout_->layoutAttributesForItemAtIndexPath(indexPath))
            UIView::performWithoutAnimation([&] { cell->applyLayoutAttributes(*attributes); });
    return cell;
}

UICollectionReusableViewPtr UICollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                     const std::string& identifier,
                                                                                     const NSIndexPath& indexPath) {
    std::string key = kind + "/" + identifier;
    UICollectionReusableViewPtr view;
    auto& pool = reusableSupplementary_[key];
    if (!pool.empty()) {
        view = pool.back();
        pool.pop_back();
        view->prepareForReuse();
    } else {
        auto it = supplementaryClasses_.find(key);
        if (it == supplementaryClasses_.end() || !(view = it->second.create()))
            NSException::raise(NSInternalInconsistencyException, "could not dequeue a view of kind: " + kind +
                                                                     " with identifier " + identifier +
                                                                     " - must register a nib or a class for the identifier");
        view->reuseIdentifier_ = identifier;
    }
    if (layout_)
        if (auto attributes = layout_->layoutAttributesForSupplementaryViewOfKind(kind, indexPath))
            UIView::performWithoutAnimation([&] { view->applyLayoutAttributes(*attributes); });
    return view;
}

void UICollectionView::recycleCell(const NSIndexPath& indexPath, const UICollectionViewCellPtr& cell) {
    if (auto delegate = delegate_.lock()) delegate->didEndDisplayingCell(*this, *cell, indexPath);
    cell->removeFromSuperview();
    zIndexes_.erase(cell.get());
    if (!cell->reuseIdentifier().empty()) reusableCells_[cell->reuseIdentifier()].push_back(cell);
}

void UICollectionView::recycleSupplementary(const SupplementaryKey& key, const UICollectionReusableViewPtr& view) {
    view->removeFromSuperview();
    zIndexes_.erase(view.get());
    if (!view->reuseIdentifier().empty()) reusableSupplementary_[key.first + "/" + view->reuseIdentifier()].push_back(view);
}

// Data ----------------------------------------------------------------------------------------

void UICollectionView::refreshCounts() {
    countsStale_ = false;
    counts_.clear();
    auto source = dataSource_.lock();
    if (!source) return;
    std::int64_t sections = std::max<std::int64_t>(0, source->numberOfSectionsInCollectionView(*this));
    for (std::int64_t s = 0; s < sections; ++s) counts_.push_back(std::max<std::int64_t>(0, source->numberOfItemsInSection(*this, s)));
}

std::int64_t UICollectionView::numberOfSections() {
    if (countsStale_) refreshCounts();
    return std::int64_t(counts_.size());
}

std::int64_t UICollectionView::numberOfItemsInSection(std::int64_t section) {
    if (countsStale_) refreshCounts();
    if (section < 0 || section >= std::int64_t(counts_.size())) return 0;
    return counts_[std::size_t(section)];
}

bool UICollectionView::isValid(const NSIndexPath& indexPath) {
    return indexPath.section() >= 0 && indexPath.item() >= 0 && indexPath.item() < numberOfItemsInSection(indexPath.section());
}

void UICollectionView::reloadData() {
    countsStale_ = true;
    reloadPending_ = true;
    setNeedsLayoutOnNextTurn();
}

void UICollectionView::setNeedsLayoutOnNextTurn() {
    setNeedsLayout();
    // The pass runs on the next turn of the main run loop, unless something forces it first.
    if (layoutPassPosted_) return;
    std::weak_ptr<Object> weak = weak_from_this();
    if (weak.expired()) return;  // not owned yet: whoever adds it lays it out
    layoutPassPosted_ = true;
    DispatchQueue::main()->async([weak] {
        auto view = std::dynamic_pointer_cast<UICollectionView>(weak.lock());
        if (!view) return;
        view->layoutPassPosted_ = false;
        view->layoutIfNeeded();
    });
}

void UICollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths) {
    addUpdate([&](Updates& u) { u.reloads.insert(u.reloads.end(), indexPaths.begin(), indexPaths.end()); });
}

void UICollectionView::reloadSections(const std::set<std::int64_t>& sections) {
    addUpdate([&](Updates& u) { u.reloadedSections.insert(sections.begin(), sections.end()); });
}

void UICollectionView::performReload() {
    reloadPending_ = false;
    if (countsStale_) refreshCounts();
    for (const auto& [path, cell] : std::map(cells_)) recycleCell(path, cell);
    cells_.clear();
    for (const auto& [key, view] : std::map(supplementary_)) recycleSupplementary(key, view);
    supplementary_.clear();
    highlighted_.reset();
    // As on the platform, a reload forgets the selection.
    selected_.clear();
    if (layout_) layout_->invalidateLayout();
}

// Layout --------------------------------------------------------------------------------------

void UICollectionView::setFrame(CGRect frame) {
    CGRect b = bounds();
    CGRect next{b.origin, CGRectStandardize(frame).size};
    if (layout_ && next.size != b.size && layout_->shouldInvalidateLayoutForBoundsChange(next)) layout_->invalidateLayout();
    UIScrollView::setFrame(frame);
}

void UICollectionView::setBounds(CGRect bounds) {
    if (layout_ && CGRectStandardize(bounds) != this->bounds() && layout_->shouldInvalidateLayoutForBoundsChange(bounds))
        layout_->invalidateLayout();
    UIScrollView::setBounds(bounds);
}

void UICollectionView::prepareLayoutIfNeeded() {
    if (!layout_ || layout_->isValid()) return;
    layout_->prepareLayout();
    layout_->markPrepared();
    setContentSize(layout_->collectionViewContentSize());
    // Content that shrank under the view pulls a scrolled-away offset back, unless a finger
    // holds it.
    if (!isDragging() && !isDecelerating()) {
        CGPoint offset = contentOffset(), high = maximumContentOffset(), low = minimumContentOffset();
        CGPoint fixed{std::max(low.x, std::min(offset.x, high.x)), std::max(low.y, std::min(offset.y, high.y))};
        if (fixed != offset) setContentOffset(fixed);
    }
}

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (updatingViews_) return;
    if (reloadPending_) performReload();
    prepareLayoutIfNeeded();
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        if (!subviews().empty() && subviews().front() != backgroundView_) sendSubviewToBack(backgroundView_.get());
    }
    updateVisibleViews();
}

void UICollectionView::updateVisibleViews() {
    if (!layout_) return;
    updatingViews_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{updatingViews_};

    // The visible rect and a tenth of a screen on either side along the scrolling axes, so
    // a small scroll finds its cells ready.
    CGRect visible = bounds();
    double mx = canScrollHorizontally() ? visible.size.width / 10 : 0;
    double my = canScrollVertically() ? visible.size.height / 10 : 0;
    CGRect area = CGRectInset(visible, -mx, -my);
    std::vector<UICollectionViewLayoutAttributesPtr> all =
        CGRectIsEmpty(visible) ? std::vector<UICollectionViewLayoutAttributesPtr>() : layout_->layoutAttributesForElementsInRect(area);

    std::map<NSIndexPath, UICollectionViewLayoutAttributesPtr> wantedCells;
    std::map<SupplementaryKey, UICollectionViewLayoutAttributesPtr> wantedSupplementary;
    for (const auto& a : all) {
        if (!a) continue;
        if (a->representedElementCategory() == UICollectionElementCategory::Cell) {
            if (isValid(a->indexPath())) wantedCells[a->indexPath()] = a;
        } else if (a->representedElementCategory() == UICollectionElementCategory::SupplementaryView) {
            if (a->indexPath().section() >= 0 && a->indexPath().section() < numberOfSections())
                wantedSupplementary[{a->representedElementKind(), a->indexPath()}] = a;
        }
    }

    // What left the area goes back to the pools first, so the new items reuse it.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (wantedCells.count(it->first)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        NSIndexPath path = it->first;
        it = cells_.erase(it);
        recycleCell(path, cell);
    }
    for (auto it = supplementary_.begin(); it != supplementary_.end();) {
        if (wantedSupplementary.count(it->first)) {
            ++it;
            continue;
        }
        auto view = it->second;
        SupplementaryKey key = it->first;
        it = supplementary_.erase(it);
        recycleSupplementary(key, view);
    }

    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    for (const auto& [path, attributes] : wantedCells) {
        auto found = cells_.find(path);
        if (found != cells_.end()) {
            found->second->applyLayoutAttributes(*attributes);
            zIndexes_[found->second.get()] = attributes->zIndex();
            continue;
        }
        if (!source) continue;
        UICollectionViewCellPtr cell = source->cellForItemAtIndexPath(*this, path);
        if (!cell)
            NSException::raise(NSInternalInconsistencyException,
                               "the collection view's data source did not return a valid cell from "
                               "-collectionView:cellForItemAtIndexPath: for index path " + pathText(path));
        if (cell->reuseIdentifier().empty())
            NSException::raise(NSInternalInconsistencyException,
                               "the cell returned from -collectionView:cellForItemAtIndexPath: does not have a "
                               "reuseIdentifier - cells must be retrieved by calling "
                               "-dequeueReusableCellWithReuseIdentifier:forIndexPath:");
        UIView::performWithoutAnimation([&, &attributes = attributes] { cell->applyLayoutAttributes(*attributes); });
        cell->setSelected(selected_.count(path) > 0);
        cell->setHighlighted(highlighted_ == path);
        cells_[path] = cell;
        zIndexes_[cell.get()] = attributes->zIndex();
        if (delegate) delegate->willDisplayCell(*this, *cell, path);
        addSubview(cell);
    }
    for (const auto& [key, attributes] : wantedSupplementary) {
        auto found = supplementary_.find(key);
        if (found != supplementary_.end()) {
            found->second->applyLayoutAttributes(*attributes);
            zIndexes_[found->second.get()] = attributes->zIndex();
            continue;
        }
        if (!source) continue;
        UICollectionReusableViewPtr view = source->viewForSupplementaryElementOfKind(*this, key.first, key.second);
        if (!view) continue;
        UIView::performWithoutAnimation([&, &attributes = attributes] { view->applyLayoutAttributes(*attributes); });
        supplementary_[key] = view;
        zIndexes_[view.get()] = attributes->zIndex();
        if (delegate) delegate->willDisplaySupplementaryView(*this, *view, key.first, key.second);
        addSubview(view);
    }
    orderByZIndex();
}

// Cells and supplementary views sit in z-index order (a stable sort keeps the rest as they
// are), at the back of the subviews: views others add on top stay on top.
void UICollectionView::orderByZIndex() {
    std::vector<UIView*> managed;
    for (const auto& v : subviews())
        if (zIndexes_.count(v.get())) managed.push_back(v.get());
    std::vector<UIView*> sorted = managed;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const UIView* a, const UIView* b) { return zIndexes_.at(a) < zIndexes_.at(b); });
    bool inPlace = sorted == managed;
    std::size_t base = backgroundView_ && backgroundView_->superview() == this ? 1 : 0;
    if (inPlace) {
        // Already ordered; they only need to be at the back.
        for (std::size_t i = 0; i < sorted.size(); ++i)
            if (base + i >= subviews().size() || subviews()[base + i].get() != sorted[i]) {
                inPlace = false;
                break;
            }
        if (inPlace) return;
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) insertSubview(sorted[i]->self(), base + i);
}

// Queries -------------------------------------------------------------------------------------

UICollectionViewLayoutAttributesPtr UICollectionView::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) {
    if (reloadPending_ || (layout_ && !layout_->isValid())) layoutIfNeeded();
    return layout_ ? layout_->layoutAttributesForItemAtIndexPath(indexPath) : nullptr;
}

UICollectionViewLayoutAttributesPtr UICollectionView::layoutAttributesForSupplementaryElementOfKind(const std::string& kind,
                                                                                                   const NSIndexPath& indexPath) {
    if (reloadPending_ || (layout_ && !layout_->isValid())) layoutIfNeeded();
    return layout_ ? layout_->layoutAttributesForSupplementaryViewOfKind(kind, indexPath) : nullptr;
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) {
    if (reloadPending_ || (layout_ && !layout_->isValid())) layoutIfNeeded();
    if (!layout_) return std::nullopt;
    std::optional<NSIndexPath> found;
    std::int64_t z = 0;
    for (const auto& a : layout_->layoutAttributesForElementsInRect(CGRectMake(point.x - 0.5, point.y - 0.5, 1, 1))) {
        if (!a || a->representedElementCategory() != UICollectionElementCategory::Cell) continue;
        if (!CGRectContainsPoint(a->frame(), point) || !isValid(a->indexPath())) continue;
        if (!found || a->zIndex() >= z) {
            found = a->indexPath();
            z = a->zIndex();
        }
    }
    return found;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const UICollectionViewCell* cell) const {
    for (const auto& [path, c] : cells_)
        if (c.get() == cell) return path;
    return std::nullopt;
}

UICollectionViewCellPtr UICollectionView::cellForItemAtIndexPath(const NSIndexPath& indexPath) const {
    auto it = cells_.find(indexPath);
    return it == cells_.end() ? nullptr : it->second;
}

std::vector<UICollectionViewCellPtr> UICollectionView::visibleCells() const {
    std::vector<UICollectionViewCellPtr> out;
    CGRect visible = bounds();
    for (const auto& [path, cell] : cells_)
        if (CGRectIntersectsRect(cell->frame(), visible)) out.push_back(cell);
    return out;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() const {
    std::vector<NSIndexPath> out;
    CGRect visible = bounds();
    for (const auto& [path, cell] : cells_)
        if (CGRectIntersectsRect(cell->frame(), visible)) out.push_back(path);
    return out;
}

UICollectionReusableViewPtr UICollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                             const NSIndexPath& indexPath) const {
    auto it = supplementary_.find({kind, indexPath});
    return it == supplementary_.end() ? nullptr : it->second;
}

// Selection -----------------------------------------------------------------------------------

std::vector<NSIndexPath> UICollectionView::indexPathsForSelectedItems() const {
    return std::vector<NSIndexPath>(selected_.begin(), selected_.end());
}

void UICollectionView::select(const NSIndexPath& indexPath, bool notify) {
    selected_.insert(indexPath);
    if (auto cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(true);
    if (notify)
        if (auto delegate = delegate_.lock()) delegate->didSelectItemAtIndexPath(*this, indexPath);
}

void UICollectionView::deselect(const NSIndexPath& indexPath, bool notify) {
    if (!selected_.erase(indexPath)) return;
    if (auto cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(false);
    if (notify)
        if (auto delegate = delegate_.lock()) delegate->didDeselectItemAtIndexPath(*this, indexPath);
}

void UICollectionView::selectItemAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated, unsigned scrollPosition) {
    // A reload asked for in this turn happens first, so the selection meets the new data.
    layoutIfNeeded();
    if (!indexPath) {
        for (const auto& p : std::set(selected_)) deselect(p, false);
        return;
    }
    if (!isValid(*indexPath)) return;
    if (!allowsMultipleSelection_)
        for (const auto& p : std::set(selected_))
            if (p != *indexPath) deselect(p, false);
    select(*indexPath, false);
    if (scrollPosition != UICollectionViewScrollPositionNone) scrollToItemAtIndexPath(*indexPath, scrollPosition, animated);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& indexPath, bool) { deselect(indexPath, false); }

void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& indexPath, unsigned position, bool animated) {
    layoutIfNeeded();
    auto attributes = layout_ ? layout_->layoutAttributesForItemAtIndexPath(indexPath) : nullptr;
    if (!attributes || !isValid(indexPath)) return;
    CGRect item = attributes->frame();
    CGRect b = bounds();
    CGPoint offset = b.origin;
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
    CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    offset = {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
    setContentOffset(offset, animated);
    if (!animated) layoutIfNeeded();
}

// Touches: a tap on a cell selects it -----------------------------------------------------------

UICollectionViewCell* UICollectionView::cellUnderTouch(UITouch* touch) const {
    for (UIView* v = touch ? touch->view() : nullptr; v && v != this; v = v->superview())
        if (v->superview() == this)
            if (auto cell = dynamic_cast<UICollectionViewCell*>(v)) return cell;
    return nullptr;
}

void UICollectionView::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty() || !allowsSelection_) return;
    auto path = indexPathForCell(cellUnderTouch(*touches.begin()));
    if (!path) return;
    auto delegate = delegate_.lock();
    if (delegate && !delegate->shouldHighlightItemAtIndexPath(*this, *path)) return;
    highlighted_ = path;
    if (auto cell = cellForItemAtIndexPath(*path)) cell->setHighlighted(true);
    if (delegate) delegate->didHighlightItemAtIndexPath(*this, *path);
}

void UICollectionView::touchesMoved(const std::set<UITouch*>&, UIEvent*) {}

void UICollectionView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    if (!highlighted_ || touches.empty()) return;
    NSIndexPath path = *highlighted_;
    highlighted_.reset();
    auto keep = self();
    auto delegate = delegate_.lock();
    if (auto cell = cellForItemAtIndexPath(path)) cell->setHighlighted(false);
    if (delegate) delegate->didUnhighlightItemAtIndexPath(*this, path);
    // The finger must still be on the same cell.
    UITouch* touch = *touches.begin();
    auto cell = cellForItemAtIndexPath(path);
    if (!cell || !CGRectContainsPoint(cell->bounds(), touch->locationInView(cell.get()))) return;
    if (selected_.count(path)) {
        if (!allowsMultipleSelection_) return;
        if (delegate && !delegate->shouldDeselectItemAtIndexPath(*this, path)) return;
        deselect(path, true);
        return;
    }
    if (delegate && !delegate->shouldSelectItemAtIndexPath(*this, path)) return;
    if (!allowsMultipleSelection_)
        for (const auto& p : std::set(selected_)) deselect(p, true);
    select(path, true);
}

void UICollectionView::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    if (!highlighted_) return;
    NSIndexPath path = *highlighted_;
    highlighted_.reset();
    if (auto cell = cellForItemAtIndexPath(path)) cell->setHighlighted(false);
    if (auto delegate = delegate_.lock()) delegate->didUnhighlightItemAtIndexPath(*this, path);
}

// Batch updates -------------------------------------------------------------------------------

void UICollectionView::addUpdate(const std::function<void(Updates&)>& add) {
    if (batchDepth_ > 0) {
        add(batch_);
        return;
    }
    performBatchUpdates([&] { add(batch_); });
}

void UICollectionView::insertItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths) {
    addUpdate([&](Updates& u) { u.inserts.insert(u.inserts.end(), indexPaths.begin(), indexPaths.end()); });
}

void UICollectionView::deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths) {
    addUpdate([&](Updates& u) { u.deletes.insert(u.deletes.end(), indexPaths.begin(), indexPaths.end()); });
}

void UICollectionView::moveItemAtIndexPath(const NSIndexPath& indexPath, const NSIndexPath& newIndexPath) {
    addUpdate([&](Updates& u) { u.moves.emplace_back(indexPath, newIndexPath); });
}

void UICollectionView::insertSections(const std::set<std::int64_t>& sections) {
    addUpdate([&](Updates& u) { u.insertedSections.insert(sections.begin(), sections.end()); });
}

void UICollectionView::deleteSections(const std::set<std::int64_t>& sections) {
    addUpdate([&](Updates& u) { u.deletedSections.insert(sections.begin(), sections.end()); });
}

void UICollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    if (batchDepth_ == 0) {
        // A pending reload lands first: the updates describe changes from the data as shown.
        if (reloadPending_) layoutIfNeeded();
        if (countsStale_) refreshCounts();
        batch_ = Updates{};
    }
    ++batchDepth_;
    try {
        if (updates) updates();
    } catch (...) {
        --batchDepth_;
        throw;
    }
    if (--batchDepth_ > 0) {
        // Nested: joins the outer batch; its completion still runs.
        if (completion) DispatchQueue::main()->async([completion] { completion(true); });
        return;
    }
    Updates collected = std::move(batch_);
    batch_ = Updates{};
    applyUpdates(collected, std::move(completion));
}

void UICollectionView::applyUpdates(const Updates& u, std::function<void(bool)> completion) {
    auto source = dataSource_.lock();
    std::vector<std::int64_t> after;
    std::int64_t sections = source ? std::max<std::int64_t>(0, source->numberOfSectionsInCollectionView(*this)) : 0;
    for (std::int64_t s = 0; s < sections; ++s)
        after.push_back(std::max<std::int64_t>(0, source->numberOfItemsInSection(*this, s)));
    std::map<NSIndexPath, NSIndexPath> newOfOldItem = u.apply(counts_, after);

    // Cells that stay keep their views under their new places; the others go back to the
    // pools. Supplementary views are made again.
    std::map<UIView*, CGPoint> oldCenters;
    std::map<NSIndexPath, UICollectionViewCellPtr> kept;
    for (const auto& [path, cell] : cells_) {
        auto it = newOfOldItem.find(path);
        if (it == newOfOldItem.end()) {
            recycleCell(path, cell);
            continue;
        }
        oldCenters[cell.get()] = cell->center();
        kept[it->second] = cell;
    }
    cells_ = std::move(kept);
    for (const auto& [key, view] : std::map(supplementary_)) recycleSupplementary(key, view);
    supplementary_.clear();
    std::set<NSIndexPath> selection;
    for (const auto& p : selected_) {
        auto it = newOfOldItem.find(p);
        if (it != newOfOldItem.end()) selection.insert(it->second);
    }
    selected_ = std::move(selection);
    highlighted_.reset();
    counts_ = after;
    countsStale_ = false;

    if (layout_) layout_->invalidateLayout();
    prepareLayoutIfNeeded();
    updateVisibleViews();

    // Cells that moved slide from where they were; new ones fade in.
    bool animate = UIView::areAnimationsEnabled() && window() != nullptr;
    std::vector<std::pair<UIViewPtr, CGPoint>> slides;
    std::vector<UIViewPtr> fades;
    for (const auto& [path, cell] : cells_) {
        auto it = oldCenters.find(cell.get());
        if (it == oldCenters.end()) fades.push_back(cell);
        else if (it->second != cell->center()) slides.emplace_back(cell, cell->center());
    }
    if (!animate || (slides.empty() && fades.empty())) {
        if (completion) DispatchQueue::main()->async([completion] { completion(true); });
        return;
    }
    UIView::performWithoutAnimation([&] {
        for (auto& [view, to] : slides) view->setCenter(oldCenters[view.get()]);
    });
    std::vector<std::pair<UIViewPtr, double>> alphas;
    UIView::performWithoutAnimation([&] {
        for (auto& view : fades) {
            alphas.emplace_back(view, view->alpha());
            view->setAlpha(0);
        }
    });
    UIView::animateWithDuration(
        kUpdateSeconds,
        [&] {
            for (auto& [view, to] : slides) view->setCenter(to);
            for (auto& [view, alpha] : alphas) view->setAlpha(alpha);
        },
        [completion](bool finished) {
            if (completion) completion(finished);
        });
}

// Interactive movement ------------------------------------------------------------------------

bool UICollectionView::beginInteractiveMovementForItemAtIndexPath(const NSIndexPath& indexPath) {
    layoutIfNeeded();
    if (movingFrom_ || !isValid(indexPath)) return false;
    auto source = dataSource_.lock();
    if (!source || source->canMoveItemAtIndexPath(*this, indexPath) != std::optional<bool>(true)) return false;
    movingFrom_ = movingTo_ = indexPath;
    return true;
}

void UICollectionView::updateInteractiveMovementTargetPosition(CGPoint targetPosition) {
    if (!movingFrom_) return;
    auto proposed = indexPathForItemAtPoint(targetPosition);
    if (proposed && *proposed != *movingTo_) {
        NSIndexPath target = *proposed;
        if (auto delegate = delegate_.lock()) target = delegate->targetIndexPathForMoveFromItemAtIndexPath(*this, *movingFrom_, target);
        // The shown order changes; the data only when the movement ends.
        if (target != *movingTo_ && target.section() == movingTo_->section() && isValid(target)) {
            NSIndexPath from = *movingTo_;
            movingTo_ = target;
            moveItemAtIndexPath(from, target);
        }
    }
    // The moving cell stays under the finger, above the others.
    if (auto cell = cellForItemAtIndexPath(*movingTo_)) {
        UIView::performWithoutAnimation([&] { cell->setCenter(targetPosition); });
        zIndexes_[cell.get()] = 1;
        orderByZIndex();
    }
}

void UICollectionView::endInteractiveMovement() {
    if (!movingFrom_) return;
    NSIndexPath from = *movingFrom_, to = *movingTo_;
    movingFrom_.reset();
    movingTo_.reset();
    if (auto cell = cellForItemAtIndexPath(to)) zIndexes_[cell.get()] = 0;
    if (from != to)
        if (auto source = dataSource_.lock()) source->moveItemAtIndexPath(*this, from, to);
    if (layout_) layout_->invalidateLayout();
}

void UICollectionView::cancelInteractiveMovement() {
    if (!movingFrom_) return;
    NSIndexPath from = *movingFrom_, to = *movingTo_;
    movingFrom_.reset();
    movingTo_.reset();
    if (auto cell = cellForItemAtIndexPath(to)) zIndexes_[cell.get()] = 0;
    if (from != to) moveItemAtIndexPath(to, from);
    else if (layout_) layout_->invalidateLayout();
}
