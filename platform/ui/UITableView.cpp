/*
 * Shows a data source's sections and rows as a scrolling list, keeping cells only for rows on or
 * near the screen. Most changes just mark the data or the geometry as stale; layoutSubviews then
 * catches up in a fixed order: reload, geometry, visible cells. Batch updates do not wait for that
 * pass: they map old index paths to new ones and carry cells, selection and the swiped row along.
 * The swiped row and the row being dragged are remembered by index path, and a reload clears both.
 * Taps go to the selection object, which reaches the delegate through hooks.
 */
#include "platform/ui/UITableView.h"

#include <algorithm>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIGestureRecognizer.h"

namespace {

// A section's title as the table shows it: a grey bar (plain) or small grey text above the
// group (grouped).
class TitleView : public UIView {
public:
    TitleView(const std::string& title, bool grouped, bool header) {
        setOpaque(false);
        setUserInteractionEnabled(false);
        label_ = std::make_shared<UILabel>();
        label_->setText(title);
        if (grouped) {
            label_->setFont(UIFont::systemFontOfSize(13));
            label_->setTextColor(UIColor::colorWithRed(0.43, 0.43, 0.45, 1));
            label_->setNumberOfLines(0);
        } else {
            setBackgroundColor(UIColor::colorWithRed(0.97, 0.97, 0.97, 1));
            label_->setFont(UIFont::boldSystemFontOfSize(header ? 15 : 13));
        }
        grouped_ = grouped;
        header_ = header;
        addSubview(label_);
    }
    std::string className() const override { return header_ ? "UITableViewHeaderFooterView" : "UITableViewHeaderFooterView"; }
    void layoutSubviews() override {
        CGRect b = bounds();
        double h = label_->font().lineHeight();
        if (!grouped_) label_->setFrame(CGRectMake(15, (b.size.height - h) / 2, b.size.width - 30, h));
        else if (header_) label_->setFrame(CGRectMake(15, std::max(0.0, b.size.height - h - 7), b.size.width - 30, h));
        else label_->setFrame(CGRectMake(15, 7, b.size.width - 30, h));
    }

private:
    std::shared_ptr<UILabel> label_;
    bool grouped_ = false;
    bool header_ = true;
};

}  // namespace

UITableView::UITableView(CGRect frame, UITableViewStyle style)
    : UIScrollView(frame),
      style_(style),
      counts_(ListCounts::asking(*this, dataSource_, &UITableViewDataSource::numberOfSectionsInTableView, &UITableViewDataSource::numberOfRowsInSection)),
      selection_(cells_.selectedShower(), cells_.highlightedShower()) {
    bool grouped = style == UITableViewStyle::Grouped;
    sectionHeaderHeight_ = grouped ? 38 : 22;
    sectionFooterHeight_ = grouped ? 38 : 22;
    setBackgroundColor(grouped ? UIColor::colorWithRed(0.94, 0.94, 0.96, 1) : UIColor::whiteColor());
    setAlwaysBounceVertical(true);
    // A sideways swipe shows (left) or hides (right) a row's delete button.
    swipeLeft_ = std::make_shared<UISwipeGestureRecognizer>([this](UIGestureRecognizer& r) {
        // In editing mode the delete buttons belong to the cells' editing controls, so the swipe
        // does nothing there.
        if (r.view() != this || editing_) return;
        auto path = indexPathForRowAtPoint(r.locationInView(this));
        auto source = dataSource_.lock();
        // The row needs a data source that lets it be edited; a delegate, when there is one, must
        // also answer Delete as its style.
        if (!path || !source || !source->canEditRowAtIndexPath(*this, *path)) return;
        auto delegate = delegate_.lock();
        if (delegate && delegate->editingStyleForRowAtIndexPath(*this, *path) != UITableViewCellEditingStyle::Delete) return;
        setSwipedRow(path);
    });
    swipeLeft_->setDirection(UISwipeGestureRecognizerDirectionLeft);
    addGestureRecognizer(swipeLeft_);
    swipeRight_ = std::make_shared<UISwipeGestureRecognizer>([this](UIGestureRecognizer& r) {
        if (r.view() == this) setSwipedRow(std::nullopt);
    });
    swipeRight_->setDirection(UISwipeGestureRecognizerDirectionRight);
    addGestureRecognizer(swipeRight_);
}

UITableView::~UITableView() = default;

void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) {
    // The new source's rows appear at the next layout pass, not within this call.
    dataSource_ = std::move(dataSource);
    reloadData();
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate) {
    delegate_ = delegate;
    UIScrollView::setDelegate(std::move(delegate));
    // Heights and header views come from the delegate, so a new one makes the geometry stale; the
    // rows themselves are not reloaded.
    geometryStale_ = true;
    setNeedsLayout();
}

void UITableView::setRowHeight(double height) {
    rowHeight_ = height;
    geometryStale_ = true;
    setNeedsLayout();
}

void UITableView::setSectionHeaderHeight(double height) {
    sectionHeaderHeight_ = height;
    geometryStale_ = true;
    setNeedsLayout();
}

void UITableView::setSectionFooterHeight(double height) {
    sectionFooterHeight_ = height;
    geometryStale_ = true;
    setNeedsLayout();
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // Only cells already made need this; later ones get the current style from configureCell when
    // updateVisibleViews creates them.
    for (const auto& [path, cell] : cells_.all()) configureCell(*cell, path);
}

void UITableView::setSeparatorColor(UIColor color) {
    separatorColor_ = std::move(color);
    for (const auto& [path, cell] : cells_.all()) configureCell(*cell, path);
}

void UITableView::setTableHeaderView(UIViewPtr view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header view's height shifts every section down, so all row positions have to be worked
    // out again.
    geometryStale_ = true;
    setNeedsLayout();
}

void UITableView::setTableFooterView(UIViewPtr view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    geometryStale_ = true;
    setNeedsLayout();
}

void UITableView::setBackgroundView(UIViewPtr view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 puts it beneath everything else; updateVisibleViews counts on that when it inserts
    // new cells at index 1.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

// Reuse --------------------------------------------------------------------------------------

void UITableView::registerClass(Class<UITableViewCell> cellClass, const std::string& identifier) {
    reusePool_.registerClass(std::move(cellClass), identifier);
}

UITableViewCellPtr UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    return reusePool_.dequeue(identifier);
}

UITableViewCellPtr UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier, const NSIndexPath& indexPath) {
    UITableViewCellPtr cell = dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        NSException::raise(NSInternalInconsistencyException,
                           "unable to dequeue a cell with identifier " + identifier +
                               " - must register a nib or a class for the identifier");
    // The cell gets its row's size before the data source fills it, without animating from
    // wherever it was last used. An empty rectangle leaves its frame alone.
    CGRect row = rectForRowAtIndexPath(indexPath);
    if (!CGRectIsEmpty(row)) UIView::performWithoutAnimation([&] { cell->setFrame(row); });
    return cell;
}

// The delegate hears of the cell while it is still in the table. Only afterwards is it taken out
// and handed to the pool, where a later dequeue may find it.
void UITableView::recycle(const NSIndexPath& indexPath, const UITableViewCellPtr& cell) {
    if (auto delegate = delegate_.lock()) delegate->didEndDisplayingCell(*this, *cell, indexPath);
    cell->removeFromSuperview();
    reusePool_.recycle(cell);
}

// Data and geometry ---------------------------------------------------------------------------

std::int64_t UITableView::numberOfSections() { return counts_.numberOfSections(); }

std::int64_t UITableView::numberOfRowsInSection(std::int64_t section) { return counts_.numberOfItemsInSection(section); }

bool UITableView::isValid(const NSIndexPath& p) { return counts_.contains(p); }

// A view from the delegate wins over a title from the data source. With neither the result is
// null, and the section gets no entry in headers_ or footers_, which the default heights below
// depend on.
UIViewPtr UITableView::makeHeaderOrFooter(std::int64_t section, bool header) {
    auto delegate = delegate_.lock();
    auto source = dataSource_.lock();
    UIViewPtr view;
    if (delegate) view = header ? delegate->viewForHeaderInSection(*this, section) : delegate->viewForFooterInSection(*this, section);
    if (view) return view;
    std::optional<std::string> title;
    if (source) title = header ? source->titleForHeaderInSection(*this, section) : source->titleForFooterInSection(*this, section);
    if (!title) return nullptr;
    return std::make_shared<TitleView>(*title, style_ == UITableViewStyle::Grouped, header);
}

void UITableView::computeGeometry() {
    // Cleared before anything is asked of the delegate or data source: one that asks for a row's
    // rectangle from inside its callback would otherwise start this computation again without end.
    geometryStale_ = false;
    const std::vector<std::int64_t>& counts = counts_.counts();
    auto delegate = delegate_.lock();
    bool grouped = style_ == UITableViewStyle::Grouped;
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    // Views are made for every section, on screen or not, and before the heights, because the
    // height functions look in headers_ and footers_ to choose a default.
    for (std::size_t s = 0; s < counts.size(); ++s) {
        if (UIViewPtr header = makeHeaderOrFooter(std::int64_t(s), true)) headers_[std::int64_t(s)] = header;
        if (UIViewPtr footer = makeHeaderOrFooter(std::int64_t(s), false)) footers_[std::int64_t(s)] = footer;
    }

    TableGeometry::Heights heights;
    heights.header = [&](std::int64_t s) {
        std::optional<double> h = delegate ? delegate->heightForHeaderInSection(*this, s) : std::nullopt;
        // The delegate's height comes first, then the table's own height if the section has a
        // header view, then the bare gap of a grouped table. With no headers, footers or delegate
        // heights, a grouped table leaves 35 points above its first section and 8 + 18 = 26
        // between two sections.
        return h.value_or(headers_.count(s) ? sectionHeaderHeight_ : grouped ? (s == 0 ? 35 : 18) : 0);
    };
    heights.footer = [&](std::int64_t s) {
        std::optional<double> f = delegate ? delegate->heightForFooterInSection(*this, s) : std::nullopt;
        return f.value_or(footers_.count(s) ? sectionFooterHeight_ : grouped ? 8 : 0);
    };
    heights.row = [&](const NSIndexPath& p) {
        std::optional<double> h = delegate ? delegate->heightForRowAtIndexPath(*this, p) : std::nullopt;
        // A negative height from the delegate means no answer and falls back to rowHeight_; 0 is
        // taken as given.
        return h && *h >= 0 ? *h : rowHeight_;
    };
    geometry_.build(counts, tableHeaderView_ ? tableHeaderView_->frame().size.height : 0, heights);
    double y = geometry_.bottom();
    if (tableFooterView_) {
        CGRect f = tableFooterView_->frame();
        // The footer view follows the last section. Only its height is its own; its position and
        // width are overwritten here, as the header view's are below.
        UIView::performWithoutAnimation([&] { tableFooterView_->setFrame(CGRectMake(0, y, bounds().size.width, f.size.height)); });
        y += f.size.height;
    }
    if (tableHeaderView_) {
        CGRect f = tableHeaderView_->frame();
        UIView::performWithoutAnimation([&] { tableHeaderView_->setFrame(CGRectMake(0, 0, bounds().size.width, f.size.height)); });
    }
    setContentSize({bounds().size.width, y});
    // Content that has become shorter may leave the offset past its end: if the maximum is now
    // 300, an offset of 1000 comes back to 300. During a drag or a glide the offset is left alone,
    // so the list does not jump under the finger.
    if (!isDragging() && !isDecelerating()) {
        CGPoint offset = contentOffset(), high = maximumContentOffset(), low = minimumContentOffset();
        CGPoint fixed{std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
        if (fixed != offset) setContentOffset(fixed);
    }
}

void UITableView::ensureGeometry() {
    // A waiting reload has to land first, or the answer would describe the old rows. Layout
    // normally refreshes the geometry as well, so the next line matters when no reload was pending
    // or layout did not get that far.
    if (reloadPending_) layoutIfNeeded();
    if (geometryStale_) computeGeometry();
}

CGRect UITableView::rectForSection(std::int64_t section) {
    ensureGeometry();
    return geometry_.rectForSection(section, bounds().size.width);
}

CGRect UITableView::rectForHeaderInSection(std::int64_t section) {
    ensureGeometry();
    return geometry_.rectForHeader(section, bounds().size.width);
}

CGRect UITableView::rectForFooterInSection(std::int64_t section) {
    ensureGeometry();
    return geometry_.rectForFooter(section, bounds().size.width);
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& p) {
    // Unlike the section queries this does not run a pending reload. The dequeue method calls it
    // while the data source is making a cell, which is already inside a layout pass.
    if (geometryStale_) computeGeometry();
    return geometry_.rectForRow(p, bounds().size.width);
}

// Climbs from the view being typed in to the cell around it and answers the whole row, not just
// the text field. A field outside the cells, such as one in the table's header view, falls back to
// the scroll view's answer.
std::optional<CGRect> UITableView::typingRect() {
    for (UIView* view = typedView(); view && view != this; view = view->superview())
        if (auto* cell = dynamic_cast<const UITableViewCell*>(view))
            if (std::optional<NSIndexPath> row = indexPathForCell(cell)) return rectForRowAtIndexPath(*row);
    return UIScrollView::typingRect();
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
    ensureGeometry();
    // Only the height of the point matters; a point to the left or right of a row's content still
    // finds that row.
    return geometry_.rowAt(point.y);
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) const { return cells_.indexPathOf(cell); }

UITableViewCellPtr UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) const { return cells_.cellAt(indexPath); }

std::vector<UITableViewCellPtr> UITableView::visibleCells() const { return cells_.visibleCells(bounds()); }

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const { return cells_.visibleIndexPaths(bounds()); }

UIView* UITableView::headerViewForSection(std::int64_t section) const {
    auto it = headers_.find(section);
    // The map holds views for sections off screen too, so a view counts only while it is in the
    // table.
    return it == headers_.end() || it->second->superview() != this ? nullptr : it->second.get();
}

UIView* UITableView::footerViewForSection(std::int64_t section) const {
    auto it = footers_.find(section);
    return it == footers_.end() || it->second->superview() != this ? nullptr : it->second.get();
}

// Layout -------------------------------------------------------------------------------------

void UITableView::reloadData() {
    counts_.setStale();
    geometryStale_ = true;
    reloadPending_ = true;
    setNeedsLayout();
}

void UITableView::performReload() {
    // Cleared first, because recycling calls the delegate, and a geometry query from there would
    // otherwise see a reload still pending and ask for layout again.
    reloadPending_ = false;
    counts_.counts();
    cells_.recycleAll([this](const NSIndexPath& p, const UITableViewCellPtr& cell) { recycle(p, cell); });
    // As on the platform, a reload forgets the selection and a shown delete button.
    selection_.forget();
    swipedRow_.reset();
    // A drag in progress ends too, since its index paths may not exist among the new rows. Later
    // moves of that touch are then ignored by reorderMoved.
    reorderFrom_.reset();
    reorderTo_.reset();
    geometryStale_ = true;
}

void UITableView::setFrame(CGRect frame) {
    double width = bounds().size.width;
    UIScrollView::setFrame(frame);
    // Row tops do not depend on the table's own height, so only a new width calls for new
    // geometry: header and footer views and the content size follow it.
    if (bounds().size.width != width) {
        geometryStale_ = true;
        setNeedsLayout();
    }
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // Inserting cells or running delegate code can ask for layout again while updateVisibleViews
    // is at work. A nested pass would change the cells in the middle of its loop, so it stops
    // here.
    if (cells_.isPlacing()) return;
    if (reloadPending_) performReload();
    if (geometryStale_) computeGeometry();
    // The origin of the bounds is the scroll offset, so following them keeps the background still
    // on screen while the rows scroll over it.
    if (backgroundView_) backgroundView_->setFrame(bounds());
    updateVisibleViews();
}

// Where a row is drawn while another is dragged, the data source being unchanged until the drop.
// With row 1 dragged to 3, row 2 is drawn in place 1 and row 3 in place 2; with row 3 dragged to
// 1, rows 1 and 2 are drawn in places 2 and 3. Other sections and the dragged row itself keep
// their own tops. The section must exist in the geometry.
double UITableView::visualRowTop(const NSIndexPath& p) {
    const TableGeometry::Section& g = geometry_.section(p.section());
    std::int64_t r = p.row();
    if (reorderFrom_ && reorderTo_ && p.section() == reorderFrom_->section()) {
        std::int64_t f = reorderFrom_->row(), t = reorderTo_->row();
        if (f < t && r > f && r <= t) --r;
        else if (t < f && r >= t && r < f) ++r;
    }
    return g.top + g.rowTops[std::size_t(r)];
}

void UITableView::applyEditingOfRowToCell(UITableViewCell& cell, const NSIndexPath& p) {
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    bool editable = source && source->canEditRowAtIndexPath(*this, p);
    // The delegate's style is asked for only when the data source lets the row be edited. Without
    // a delegate an editable row offers Delete.
    UITableViewCellEditingStyle style = !editable ? UITableViewCellEditingStyle::None
                                        : delegate ? delegate->editingStyleForRowAtIndexPath(*this, p)
                                                   : UITableViewCellEditingStyle::Delete;
    cell.setEditingStyle(editing_ ? style : UITableViewCellEditingStyle::None);
    cell.setShowsReorderControl(editing_ && source && source->canMoveRowAtIndexPath(*this, p));
    cell.setEditing(editing_);
}

// Brings a cell into line with the table's state for its row. It runs for new cells and again
// whenever editing, separators or row positions change, so it has to set everything afresh and not
// rely on what the cell showed before.
void UITableView::configureCell(UITableViewCell& cell, const NSIndexPath& p) {
    auto delegate = delegate_.lock();
    applyEditingOfRowToCell(cell, p);
    cell.setSeparator(separatorStyle_, separatorColor_, 15);
    cell.setSelected(selection_.isSelected(p));
    cell.setHighlighted(selection_.highlighted() == p);
    bool swiped = swipedRow_ == p;
    // A reused cell may still show a delete button from another row, and a swiped row that scrolls
    // back in needs its button again. While editing, the buttons belong to editingControlTapped
    // and are left as they are.
    if (cell.showingDeleteConfirmation() != swiped && !editing_)
        cell.showDeleteConfirmation(swiped, delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, p) : "Delete");
}

void UITableView::updateVisibleViews() {
    // Held until the method returns; layoutSubviews does nothing more than its base call
    // meanwhile.
    auto placing = cells_.placing();

    CGRect visible = bounds();
    // A tenth of the height is kept ready on both sides. A table 600 points high scrolled to 1000
    // covers 940 to 1660.
    double margin = visible.size.height / 10;
    double top = visible.origin.y - margin, bottom = CGRectGetMaxY(visible) + margin;
    std::set<NSIndexPath> wanted;
    if (!CGRectIsEmpty(visible))
        for (const NSIndexPath& p : geometry_.rowsBetween(top, bottom)) wanted.insert(p);
    // The dragged row keeps its cell wherever the finger takes it.
    if (reorderFrom_) wanted.insert(*reorderFrom_);

    // Cells that are leaving go back to the pool before new ones are asked for, so the data source
    // can reuse them in the loop below.
    cells_.keepOnly(wanted, [this](const NSIndexPath& p, const UITableViewCellPtr& cell) { recycle(p, cell); });
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    for (const NSIndexPath& p : wanted) {
        // Only the height is read from this rectangle, so its width can be 0. The top comes from
        // visualRowTop, which makes room for a dragged row.
        CGRect frame = CGRectMake(0, visualRowTop(p), visible.size.width, geometry_.rectForRow(p, 0).size.height);
        UITableViewCellPtr cell = cells_.cellAt(p);
        if (!cell) {
            if (!source) continue;
            cell = source->cellForRowAtIndexPath(*this, p);
            if (!cell)
                NSException::raise(NSInternalInconsistencyException,
                                   "UITableView dataSource returned a nil cell for row at index path: " + p.description());
            // Stored before the delegate hears of it, so a delegate that looks up this row in
            // willDisplayCell finds the cell.
            cells_.put(p, cell);
            UIView::performWithoutAnimation([&] { cell->setFrame(frame); });
            configureCell(*cell, p);
            if (delegate) delegate->willDisplayCell(*this, *cell, p);
            // New cells go in at the bottom, just above any background view, so section headers
            // and footers stay on top of them.
            insertSubview(cell, backgroundView_ ? 1 : 0);
        }
        bool dragged = reorderFrom_ == p;
        // The dragged cell's frame is set by reorderMoved from the finger's position; setting it
        // here would snap it back to its row.
        if (!dragged && cell->frame() != frame) cell->setFrame(frame);
    }
    layoutHeadersAndFooters(top, bottom);
    if (reorderFrom_)
        if (auto cell = cellForRowAtIndexPath(*reorderFrom_)) bringSubviewToFront(cell.get());
}

// Headers and footers of the sections on screen, above the rows.
void UITableView::layoutHeadersAndFooters(double top, double bottom) {
    double width = bounds().size.width;
    for (auto* list : {&headers_, &footers_}) {
        bool header = list == &headers_;
        for (auto& [s, view] : *list) {
            if (!geometry_.hasSection(s)) continue;
            CGRect frame = header ? geometry_.rectForHeader(s, width) : geometry_.rectForFooter(s, width);
            // A view of zero height is not shown. The others use the same margin as the rows, so
            // they are in place before they scroll into view.
            bool show = frame.size.height > 0 && CGRectGetMaxY(frame) > top && frame.origin.y < bottom;
            if (!show) {
                if (view->superview() == this) view->removeFromSuperview();
                continue;
            }
            if (view->frame() != frame) view->setFrame(frame);
            if (view->superview() != this) addSubview(view);
        }
    }
}

// Selection -----------------------------------------------------------------------------------

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const { return selection_.firstSelected(); }

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const { return selection_.selectedItems(); }

// The hooks hold the delegate strongly, so it outlives a callback that drops the last other
// reference to it. They hold the table only by plain pointer, so they are made for each use and
// must not be kept longer than the table.
ListSelection::Hooks UITableView::selectionHooks() {
    ListSelection::Hooks hooks;
    hooks.isValid = [this](const NSIndexPath& p) { return isValid(p); };
    auto delegate = delegate_.lock();
    if (!delegate) return hooks;
    hooks.shouldHighlight = [this, delegate](const NSIndexPath& p) { return delegate->shouldHighlightRowAtIndexPath(*this, p); };
    hooks.willSelect = [this, delegate](const NSIndexPath& p) { return delegate->willSelectRowAtIndexPath(*this, p); };
    hooks.willDeselect = [this, delegate](const NSIndexPath& p) { return delegate->willDeselectRowAtIndexPath(*this, p); };
    hooks.didSelect = [this, delegate](const NSIndexPath& p) { delegate->didSelectRowAtIndexPath(*this, p); };
    hooks.didDeselect = [this, delegate](const NSIndexPath& p) { delegate->didDeselectRowAtIndexPath(*this, p); };
    return hooks;
}

void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated, UITableViewScrollPosition position) {
    // A pending reload must land before the selection is made; landing afterwards, it would forget
    // the row just selected.
    layoutIfNeeded();
    selection_.selectByCode(indexPath, selectionHooks());
    if (indexPath && isValid(*indexPath) && position != UITableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool) { selection_.deselectByCode(indexPath); }

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated) {
    // Checked against the rows after any pending reload, so a path that exists only in the new
    // data works, and one that is gone is ignored.
    ensureGeometry();
    if (!isValid(indexPath)) return;
    CGRect row = rectForRowAtIndexPath(indexPath);
    CGPoint offset = bounds().origin;
    // Placed within what the insets leave in view: a keyboard's inset covers the bottom.
    const UIEdgeInsets insets = contentInset();
    const double top = insets.top, height = std::max(0.0, bounds().size.height - insets.top - insets.bottom);
    // For a table 600 high with insets of 64 at the top and 216 at the bottom, 320 points stay in
    // view. A row from 1000 to 1044 then gives an offset of 936 for Top, 1022 - 160 - 64 = 798 for
    // Middle and 1044 - 320 - 64 = 660 for Bottom.
    switch (position) {
    case UITableViewScrollPosition::Top: offset.y = row.origin.y - top; break;
    case UITableViewScrollPosition::Middle: offset.y = CGRectGetMidY(row) - height / 2 - top; break;
    case UITableViewScrollPosition::Bottom: offset.y = CGRectGetMaxY(row) - height - top; break;
    case UITableViewScrollPosition::None:
        // None moves as little as possible, and not at all when the row is already in full view.
        if (row.origin.y < offset.y + top) offset.y = row.origin.y - top;
        else if (CGRectGetMaxY(row) > offset.y + top + height) offset.y = CGRectGetMaxY(row) - height - top;
        break;
    }
    // Rows near either end cannot always reach the place asked for; the list stops at its limits.
    offset.y = std::clamp(offset.y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset(offset, animated);
    // Makes the cells at the new offset at once, so the caller can ask for the row's cell straight
    // away.
    if (!animated) layoutIfNeeded();
}

// Editing -------------------------------------------------------------------------------------

void UITableView::setEditing(bool editing, bool) {
    if (editing_ == editing) return;
    editing_ = editing;
    // Done by hand because configureCell leaves delete buttons alone while editing. On leaving
    // editing it is configureCell that hides buttons opened by the editing controls.
    setSwipedRow(std::nullopt);
    for (const auto& [path, cell] : cells_.all()) configureCell(*cell, path);
    setNeedsLayout();
}

// At most one row is swiped at a time: the old row's editing ends before the new one's begins. The
// new value is stored before the delegate is called, so a delegate that looks at or changes the
// swiped row starts from the current state.
void UITableView::setSwipedRow(std::optional<NSIndexPath> indexPath) {
    if (swipedRow_ == indexPath) return;
    auto delegate = delegate_.lock();
    std::optional<NSIndexPath> old = swipedRow_;
    swipedRow_ = indexPath;
    if (old) {
        if (auto cell = cellForRowAtIndexPath(*old)) cell->showDeleteConfirmation(false);
        if (delegate) delegate->didEndEditingRowAtIndexPath(*this, old);
    }
    if (indexPath) {
        if (delegate) delegate->willBeginEditingRowAtIndexPath(*this, *indexPath);
        // A row without a cell shows its button later, when configureCell sees that it is the
        // swiped row.
        if (auto cell = cellForRowAtIndexPath(*indexPath))
            cell->showDeleteConfirmation(
                true, delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, *indexPath) : "Delete");
    }
}

void UITableView::accessoryTapped(UITableViewCell* cell) {
    auto path = indexPathForCell(cell);
    if (!path) return;
    if (auto delegate = delegate_.lock()) delegate->accessoryButtonTappedForRowWithIndexPath(*this, *path);
}

void UITableView::editingControlTapped(UITableViewCell* cell) {
    auto path = indexPathForCell(cell);
    if (!path) return;
    auto delegate = delegate_.lock();
    UITableViewCellEditingStyle style = delegate ? delegate->editingStyleForRowAtIndexPath(*this, *path) : UITableViewCellEditingStyle::Delete;
    // Insert commits on the first tap; other styles only bring up a button that has to be
    // confirmed.
    if (style == UITableViewCellEditingStyle::Insert) {
        if (auto source = dataSource_.lock()) source->commitEditingStyle(*this, style, *path);
        return;
    }
    // Another row's shown delete button goes away; this one's toggles.
    for (const auto& [p, c] : cells_.all())
        if (c.get() != cell && c->showingDeleteConfirmation()) c->showDeleteConfirmation(false);
    cell->showDeleteConfirmation(!cell->showingDeleteConfirmation(),
                                 delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path) : "Delete");
}

void UITableView::deleteConfirmed(UITableViewCell* cell) {
    // The path is taken before the commit, since afterwards the cell may stand for another row or
    // none.
    auto path = indexPathForCell(cell);
    if (!path) return;
    // Keeps the table alive through the callbacks below, as the data source or delegate may let go
    // of it.
    auto keep = self();
    bool swiped = swipedRow_ == path;
    cell->showDeleteConfirmation(false);
    // Forgotten before the commit, so that the updates it brings do not carry the mark along. The
    // delegate is told of the end only after the row has been dealt with, and gets the path as it
    // was before.
    if (swiped) swipedRow_.reset();
    if (auto source = dataSource_.lock()) source->commitEditingStyle(*this, UITableViewCellEditingStyle::Delete, *path);
    if (swiped)
        if (auto delegate = delegate_.lock()) delegate->didEndEditingRowAtIndexPath(*this, path);
}

void UITableView::reorderTracked(UITableViewCell* cell, UITouchPhase phase, CGPoint inWindow) {
    // Into the table's own coordinates, which move with the scroll offset, the same ones the
    // cells' frames use.
    CGPoint at = convertPointFromView(inWindow, nullptr);
    switch (phase) {
    case UITouchPhase::Began: {
        auto path = indexPathForCell(cell);
        if (!path) return;
        // Equal paths mean the row has not left its place; a drop in this state moves nothing.
        reorderFrom_ = reorderTo_ = path;
        reorderStart_ = at;
        reorderCellTop_ = cell->frame().origin.y;
        bringSubviewToFront(cell);
        break;
    }
    case UITouchPhase::Moved:
    case UITouchPhase::Stationary: reorderMoved(cell, at); break;
    case UITouchPhase::Ended:
    case UITouchPhase::Cancelled: {
        // The drag may never have started, or a reload may have ended it.
        if (!reorderFrom_) return;
        NSIndexPath from = *reorderFrom_, to = *reorderTo_;
        // Cleared before any callback or layout, so visualRowTop places all rows by their real
        // positions again.
        reorderFrom_.reset();
        reorderTo_.reset();
        auto keep = self();
        if (from != to && phase == UITouchPhase::Ended) {
            // The data source moves its own row first, so that its order already matches when the
            // cells are carried over.
            if (auto source = dataSource_.lock()) source->moveRowAtIndexPath(*this, from, to);
            IndexPathUpdates move;
            move.moves.emplace_back(from, to);
            applyUpdates(move);
        } else {
            // A cancelled drag, or a drop on the starting place, changes no data; layout simply
            // puts the cells back.
            setNeedsLayout();
            layoutIfNeeded();
        }
        break;
    }
    }
}

// The dragged row follows the finger within its section; the others make room where it would go.
void UITableView::reorderMoved(UITableViewCell* cell, CGPoint at) {
    if (!reorderFrom_) return;
    const TableGeometry::Section& g = geometry_.section(reorderFrom_->section());
    double height = cell->frame().size.height;
    // Limits for the row's top that keep it between the section's header and footer. A section at
    // 100 with a 22 point header and footer and three rows of 44 is 176 high, so the top runs from
    // 122 to 100 + 176 - 22 - 44 = 210.
    double first = g.top + g.header, last = g.top + g.height - g.footer - height;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow.
    double y = std::clamp(reorderCellTop_ + at.y - reorderStart_.y, first, std::max(first, last));
    UIView::performWithoutAnimation([&] { cell->setFrame(CGRectMake(0, y, bounds().size.width, height)); });
    // The row whose place the dragged row's middle is over, in its section.
    NSIndexPath proposed = NSIndexPath::indexPathForRow(geometry_.rowNearest(reorderFrom_->section(), y + height / 2), reorderFrom_->section());
    if (auto delegate = delegate_.lock()) proposed = delegate->targetIndexPathForMoveFromRowAtIndexPath(*this, *reorderFrom_, proposed);
    // The delegate may redirect the move, but a target in another section or outside the rows is
    // ignored and the last good one stays.
    if (proposed.section() != reorderFrom_->section() || !isValid(proposed) || proposed == *reorderTo_) return;
    auto dragged = cellForRowAtIndexPath(*reorderFrom_);
    // Set before the animation, because visualRowTop reads it to find each row's new place.
    reorderTo_ = proposed;
    UIView::animateWithDuration(0.2, [&] {
        for (const auto& [p, c] : cells_.all())
            if (c != dragged && p.section() == reorderFrom_->section())
                c->setFrame(CGRectMake(0, visualRowTop(p), bounds().size.width, c->frame().size.height));
    });
}

// Batch updates -------------------------------------------------------------------------------

void UITableView::addUpdate(const std::function<void(IndexPathUpdates&)>& add) {
    beginUpdates();
    add(counts_.batch());
    endUpdates();
}

void UITableView::beginUpdates() {
    // A pending reload lands first: the updates describe changes from the rows as shown.
    if (!counts_.inBatch() && reloadPending_) layoutIfNeeded();
    counts_.beginBatch();
}

void UITableView::endUpdates() {
    // The cells are touched only when the batch hands over its changes.
    if (auto changes = counts_.endBatch()) applyUpdates(*changes);
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    addUpdate([&](IndexPathUpdates& u) { u.inserts.insert(u.inserts.end(), paths.begin(), paths.end()); });
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    addUpdate([&](IndexPathUpdates& u) { u.deletes.insert(u.deletes.end(), paths.begin(), paths.end()); });
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    addUpdate([&](IndexPathUpdates& u) { u.reloads.insert(u.reloads.end(), paths.begin(), paths.end()); });
}

void UITableView::moveRowAtIndexPath(const NSIndexPath& indexPath, const NSIndexPath& newIndexPath) {
    addUpdate([&](IndexPathUpdates& u) { u.moves.emplace_back(indexPath, newIndexPath); });
}

void UITableView::insertSections(const std::set<std::int64_t>& sections, UITableViewRowAnimation) {
    addUpdate([&](IndexPathUpdates& u) { u.insertedSections.insert(sections.begin(), sections.end()); });
}

void UITableView::deleteSections(const std::set<std::int64_t>& sections, UITableViewRowAnimation) {
    addUpdate([&](IndexPathUpdates& u) { u.deletedSections.insert(sections.begin(), sections.end()); });
}

void UITableView::reloadSections(const std::set<std::int64_t>& sections, UITableViewRowAnimation) {
    addUpdate([&](IndexPathUpdates& u) { u.reloadedSections.insert(sections.begin(), sections.end()); });
}

// Carries the shown state over to the new rows. The map leads from old paths to new ones; a swiped
// row that is not in it loses its mark. The data source must already describe the rows after the
// change, since new cells are asked of it here.
void UITableView::applyUpdates(const IndexPathUpdates& u) {
    std::map<NSIndexPath, NSIndexPath> moved = counts_.apply(u, "row");
    // Moves the cells to their new paths and keeps what the animation at the end needs to know of
    // the old state, so it has to run before any frame changes.
    auto before = cells_.carryThrough(moved, [this](const NSIndexPath& p, const UITableViewCellPtr& cell) { recycle(p, cell); });
    selection_.follow(moved);
    if (swipedRow_) {
        auto it = moved.find(*swipedRow_);
        swipedRow_ = it == moved.end() ? std::nullopt : std::optional<NSIndexPath>(it->second);
    }
    // Done at once and not at the next layout, as updateVisibleViews needs the new row tops to
    // place cells.
    computeGeometry();
    for (const auto& [path, cell] : cells_.all()) configureCell(*cell, path);
    updateVisibleViews();
    // Rows that stay slide to their new places; new rows fade in.
    cells_.animate(before, UIView::areAnimationsEnabled() && window(), ListCellsUpdateSeconds, nullptr);
}

// Touches: a tap selects ----------------------------------------------------------------------

void UITableView::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    // A tap anywhere else hides a swiped row's delete button and does nothing more.
    if (swipedRow_) {
        setSwipedRow(std::nullopt);
        return;
    }
    // Taps in editing mode select nothing unless the table was set to allow it.
    if (editing_ && !allowsSelectionDuringEditing_) return;
    selection_.touchBegan(cells_.itemUnderTouch(this, *touches.begin()), selectionHooks());
}

// Moving the finger changes nothing here; whether it is still on the row is checked when it lifts.
void UITableView::touchesMoved(const std::set<UITouch*>&, UIEvent*) {}

void UITableView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    auto keep = self();  // a delegate may let the list go
    selection_.touchEnded(cells_.touchIsOnItem(selection_.highlighted(), touches), selectionHooks());
}

void UITableView::touchesCancelled(const std::set<UITouch*>&, UIEvent*) { selection_.touchCancelled(selectionHooks()); }
