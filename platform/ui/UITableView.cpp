#include "platform/ui/UITableView.h"

#include <algorithm>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIGestureRecognizer.h"

namespace {

constexpr double kUpdateSeconds = 0.3;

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

UITableView::UITableView(CGRect frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
    bool grouped = style == UITableViewStyle::Grouped;
    sectionHeaderHeight_ = grouped ? 38 : 22;
    sectionFooterHeight_ = grouped ? 38 : 22;
    setBackgroundColor(grouped ? UIColor::colorWithRed(0.94, 0.94, 0.96, 1) : UIColor::whiteColor());
    setAlwaysBounceVertical(true);
    // A sideways swipe shows (left) or hides (right) a row's delete button.
    swipeLeft_ = std::make_shared<UISwipeGestureRecognizer>([this](UIGestureRecognizer& r) {
        if (r.view() != this || editing_) return;
        auto path = indexPathForRowAtPoint(r.locationInView(this));
        auto source = dataSource_.lock();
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
    dataSource_ = std::move(dataSource);
    reloadData();
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate) {
    delegate_ = delegate;
    UIScrollView::setDelegate(std::move(delegate));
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
    for (const auto& [path, cell] : cells_) configureCell(*cell, path);
}

void UITableView::setSeparatorColor(UIColor color) {
    separatorColor_ = std::move(color);
    for (const auto& [path, cell] : cells_) configureCell(*cell, path);
}

void UITableView::setTableHeaderView(UIViewPtr view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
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
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

// Reuse --------------------------------------------------------------------------------------

void UITableView::registerClass(Class<UITableViewCell> cellClass, const std::string& identifier) {
    cellClasses_[identifier] = std::move(cellClass);
}

UITableViewCellPtr UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto& pool = reusable_[identifier];
    if (!pool.empty()) {
        UITableViewCellPtr cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto it = cellClasses_.find(identifier);
    if (it == cellClasses_.end()) return nullptr;
    UITableViewCellPtr cell = it->second.create();
    if (cell) cell->reuseIdentifier_ = identifier;
    return cell;
}

UITableViewCellPtr UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier, const NSIndexPath& indexPath) {
    UITableViewCellPtr cell = dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        NSException::raise(NSInternalInconsistencyException,
                           "unable to dequeue a cell with identifier " + identifier +
                               " - must register a nib or a class for the identifier");
    CGRect row = rectForRowAtIndexPath(indexPath);
    if (!CGRectIsEmpty(row)) UIView::performWithoutAnimation([&] { cell->setFrame(row); });
    return cell;
}

void UITableView::recycle(const NSIndexPath& indexPath, const UITableViewCellPtr& cell) {
    if (auto delegate = delegate_.lock()) delegate->didEndDisplayingCell(*this, *cell, indexPath);
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) reusable_[cell->reuseIdentifier()].push_back(cell);
}

// Data and geometry ---------------------------------------------------------------------------

void UITableView::refreshCounts() {
    countsStale_ = false;
    counts_.clear();
    auto source = dataSource_.lock();
    if (!source) return;
    std::int64_t sections = std::max<std::int64_t>(0, source->numberOfSectionsInTableView(*this));
    for (std::int64_t s = 0; s < sections; ++s) counts_.push_back(std::max<std::int64_t>(0, source->numberOfRowsInSection(*this, s)));
}

std::int64_t UITableView::numberOfSections() {
    if (countsStale_) refreshCounts();
    return std::int64_t(counts_.size());
}

std::int64_t UITableView::numberOfRowsInSection(std::int64_t section) {
    if (countsStale_) refreshCounts();
    return section >= 0 && section < std::int64_t(counts_.size()) ? counts_[std::size_t(section)] : 0;
}

bool UITableView::isValid(const NSIndexPath& p) {
    return p.section() >= 0 && p.row() >= 0 && p.row() < numberOfRowsInSection(p.section());
}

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
    geometryStale_ = false;
    if (countsStale_) refreshCounts();
    auto delegate = delegate_.lock();
    bool grouped = style_ == UITableViewStyle::Grouped;
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();

    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    geometry_.assign(counts_.size(), SectionGeometry{});
    for (std::size_t s = 0; s < counts_.size(); ++s) {
        SectionGeometry& g = geometry_[s];
        g.top = y;
        UIViewPtr header = makeHeaderOrFooter(std::int64_t(s), true);
        UIViewPtr footer = makeHeaderOrFooter(std::int64_t(s), false);
        if (header) headers_[std::int64_t(s)] = header;
        if (footer) footers_[std::int64_t(s)] = footer;
        std::optional<double> h = delegate ? delegate->heightForHeaderInSection(*this, std::int64_t(s)) : std::nullopt;
        g.header = std::max(0.0, h.value_or(header ? sectionHeaderHeight_ : grouped ? (s == 0 ? 35 : 18) : 0));
        std::optional<double> f = delegate ? delegate->heightForFooterInSection(*this, std::int64_t(s)) : std::nullopt;
        g.footer = std::max(0.0, f.value_or(footer ? sectionFooterHeight_ : grouped ? 8 : 0));
        std::int64_t rows = counts_[s];
        g.rowTops.resize(std::size_t(rows));
        g.rowHeights.resize(std::size_t(rows));
        double at = g.header;
        for (std::int64_t r = 0; r < rows; ++r) {
            std::optional<double> rh = delegate ? delegate->heightForRowAtIndexPath(*this, NSIndexPath::indexPathForRow(r, std::int64_t(s)))
                                                : std::nullopt;
            double height = rh && *rh >= 0 ? *rh : rowHeight_;
            g.rowTops[std::size_t(r)] = at;
            g.rowHeights[std::size_t(r)] = height;
            at += height;
        }
        g.height = at + g.footer;
        y += g.height;
    }
    if (tableFooterView_) {
        CGRect f = tableFooterView_->frame();
        UIView::performWithoutAnimation([&] { tableFooterView_->setFrame(CGRectMake(0, y, bounds().size.width, f.size.height)); });
        y += f.size.height;
    }
    if (tableHeaderView_) {
        CGRect f = tableHeaderView_->frame();
        UIView::performWithoutAnimation([&] { tableHeaderView_->setFrame(CGRectMake(0, 0, bounds().size.width, f.size.height)); });
    }
    setContentSize({bounds().size.width, y});
    if (!isDragging() && !isDecelerating()) {
        CGPoint offset = contentOffset(), high = maximumContentOffset(), low = minimumContentOffset();
        CGPoint fixed{std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
        if (fixed != offset) setContentOffset(fixed);
    }
}

void UITableView::ensureGeometry() {
    if (reloadPending_) layoutIfNeeded();
    if (geometryStale_) computeGeometry();
}

CGRect UITableView::rectForSection(std::int64_t section) {
    ensureGeometry();
    if (section < 0 || section >= std::int64_t(geometry_.size())) return CGRectZero;
    const SectionGeometry& g = geometry_[std::size_t(section)];
    return CGRectMake(0, g.top, bounds().size.width, g.height);
}

CGRect UITableView::rectForHeaderInSection(std::int64_t section) {
    ensureGeometry();
    if (section < 0 || section >= std::int64_t(geometry_.size())) return CGRectZero;
    const SectionGeometry& g = geometry_[std::size_t(section)];
    return CGRectMake(0, g.top, bounds().size.width, g.header);
}

CGRect UITableView::rectForFooterInSection(std::int64_t section) {
    ensureGeometry();
    if (section < 0 || section >= std::int64_t(geometry_.size())) return CGRectZero;
    const SectionGeometry& g = geometry_[std::size_t(section)];
    return CGRectMake(0, g.top + g.height - g.footer, bounds().size.width, g.footer);
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& p) {
    if (geometryStale_) computeGeometry();
    if (p.section() < 0 || p.section() >= std::int64_t(geometry_.size())) return CGRectZero;
    const SectionGeometry& g = geometry_[std::size_t(p.section())];
    if (p.row() < 0 || p.row() >= std::int64_t(g.rowTops.size())) return CGRectZero;
    return CGRectMake(0, g.top + g.rowTops[std::size_t(p.row())], bounds().size.width, g.rowHeights[std::size_t(p.row())]);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
    ensureGeometry();
    for (std::size_t s = 0; s < geometry_.size(); ++s) {
        const SectionGeometry& g = geometry_[s];
        if (point.y < g.top || point.y >= g.top + g.height) continue;
        double inSection = point.y - g.top;
        auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), inSection);
        if (it == g.rowTops.begin()) return std::nullopt;
        std::size_t r = std::size_t(it - g.rowTops.begin()) - 1;
        if (inSection >= g.rowTops[r] + g.rowHeights[r]) return std::nullopt;
        return NSIndexPath::indexPathForRow(std::int64_t(r), std::int64_t(s));
    }
    return std::nullopt;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) const {
    for (const auto& [path, c] : cells_)
        if (c.get() == cell) return path;
    return std::nullopt;
}

UITableViewCellPtr UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) const {
    auto it = cells_.find(indexPath);
    return it == cells_.end() ? nullptr : it->second;
}

std::vector<UITableViewCellPtr> UITableView::visibleCells() const {
    std::vector<UITableViewCellPtr> out;
    for (const auto& [path, cell] : cells_)
        if (CGRectIntersectsRect(cell->frame(), bounds())) out.push_back(cell);
    return out;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const {
    std::vector<NSIndexPath> out;
    for (const auto& [path, cell] : cells_)
        if (CGRectIntersectsRect(cell->frame(), bounds())) out.push_back(path);
    return out;
}

UIView* UITableView::headerViewForSection(std::int64_t section) const {
    auto it = headers_.find(section);
    return it == headers_.end() || it->second->superview() != this ? nullptr : it->second.get();
}

UIView* UITableView::footerViewForSection(std::int64_t section) const {
    auto it = footers_.find(section);
    return it == footers_.end() || it->second->superview() != this ? nullptr : it->second.get();
}

// Layout -------------------------------------------------------------------------------------

void UITableView::reloadData() {
    countsStale_ = true;
    geometryStale_ = true;
    reloadPending_ = true;
    setNeedsLayout();
}

void UITableView::performReload() {
    reloadPending_ = false;
    if (countsStale_) refreshCounts();
    for (const auto& [path, cell] : std::map(cells_)) recycle(path, cell);
    cells_.clear();
    // As on the platform, a reload forgets the selection and a shown delete button.
    selected_.clear();
    highlighted_.reset();
    swipedRow_.reset();
    reorderFrom_.reset();
    reorderTo_.reset();
    geometryStale_ = true;
}

void UITableView::setFrame(CGRect frame) {
    double width = bounds().size.width;
    UIScrollView::setFrame(frame);
    if (bounds().size.width != width) {
        geometryStale_ = true;
        setNeedsLayout();
    }
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (updatingViews_) return;
    if (reloadPending_) performReload();
    if (geometryStale_) computeGeometry();
    if (backgroundView_) backgroundView_->setFrame(bounds());
    updateVisibleViews();
}

double UITableView::visualRowTop(const NSIndexPath& p) {
    const SectionGeometry& g = geometry_[std::size_t(p.section())];
    std::int64_t r = p.row();
    if (reorderFrom_ && reorderTo_ && p.section() == reorderFrom_->section()) {
        std::int64_t f = reorderFrom_->row(), t = reorderTo_->row();
        if (f < t && r > f && r <= t) --r;
        else if (t < f && r >= t && r < f) ++r;
    }
    return g.top + g.rowTops[std::size_t(r)];
}

void UITableView::configureCell(UITableViewCell& cell, const NSIndexPath& p) {
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    bool editable = source && source->canEditRowAtIndexPath(*this, p);
    UITableViewCellEditingStyle style = !editable ? UITableViewCellEditingStyle::None
                                        : delegate ? delegate->editingStyleForRowAtIndexPath(*this, p)
                                                   : UITableViewCellEditingStyle::Delete;
    cell.setEditingStyle(editing_ ? style : UITableViewCellEditingStyle::None);
    cell.setShowsReorderControl(editing_ && source && source->canMoveRowAtIndexPath(*this, p));
    cell.setEditing(editing_);
    cell.setSeparator(separatorStyle_, separatorColor_, 15);
    cell.setSelected(selected_.count(p) > 0);
    cell.setHighlighted(highlighted_ == p);
    bool swiped = swipedRow_ == p;
    if (cell.showingDeleteConfirmation() != swiped && !editing_)
        cell.showDeleteConfirmation(swiped, delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, p) : "Delete");
}

void UITableView::updateVisibleViews() {
    updatingViews_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{updatingViews_};

    CGRect visible = bounds();
    double margin = visible.size.height / 10;
    double top = visible.origin.y - margin, bottom = CGRectGetMaxY(visible) + margin;
    double width = visible.size.width;
    std::set<NSIndexPath> wanted;
    if (!CGRectIsEmpty(visible))
        for (std::size_t s = 0; s < geometry_.size(); ++s) {
            const SectionGeometry& g = geometry_[s];
            if (g.top + g.height <= top || g.top >= bottom) continue;
            auto first = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), top - g.top);
            std::size_t r = first == g.rowTops.begin() ? 0 : std::size_t(first - g.rowTops.begin()) - 1;
            for (; r < g.rowTops.size() && g.top + g.rowTops[r] < bottom; ++r)
                if (g.top + g.rowTops[r] + g.rowHeights[r] > top) wanted.insert(NSIndexPath::indexPathForRow(std::int64_t(r), std::int64_t(s)));
        }
    // The dragged row keeps its cell wherever the finger takes it.
    if (reorderFrom_) wanted.insert(*reorderFrom_);

    for (auto it = cells_.begin(); it != cells_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        NSIndexPath path = it->first;
        it = cells_.erase(it);
        recycle(path, cell);
    }
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    for (const NSIndexPath& p : wanted) {
        const SectionGeometry& g = geometry_[std::size_t(p.section())];
        CGRect frame = CGRectMake(0, visualRowTop(p), width, g.rowHeights[std::size_t(p.row())]);
        auto found = cells_.find(p);
        UITableViewCellPtr cell;
        if (found != cells_.end()) {
            cell = found->second;
        } else {
            if (!source) continue;
            cell = source->cellForRowAtIndexPath(*this, p);
            if (!cell)
                NSException::raise(NSInternalInconsistencyException,
                                   "UITableView dataSource returned a nil cell for row at index path: " + p.description());
            cells_[p] = cell;
            UIView::performWithoutAnimation([&] { cell->setFrame(frame); });
            configureCell(*cell, p);
            if (delegate) delegate->willDisplayCell(*this, *cell, p);
            insertSubview(cell, backgroundView_ ? 1 : 0);
        }
        bool dragged = reorderFrom_ == p;
        if (!dragged && cell->frame() != frame) cell->setFrame(frame);
    }
    // Headers and footers of the sections on screen, above the rows.
    for (auto* list : {&headers_, &footers_}) {
        bool header = list == &headers_;
        for (auto& [s, view] : *list) {
            if (std::size_t(s) >= geometry_.size()) continue;
            const SectionGeometry& g = geometry_[std::size_t(s)];
            CGRect frame = header ? CGRectMake(0, g.top, width, g.header) : CGRectMake(0, g.top + g.height - g.footer, width, g.footer);
            bool show = frame.size.height > 0 && CGRectGetMaxY(frame) > top && frame.origin.y < bottom;
            if (!show) {
                if (view->superview() == this) view->removeFromSuperview();
                continue;
            }
            if (view->frame() != frame) view->setFrame(frame);
            if (view->superview() != this) addSubview(view);
        }
    }
    if (reorderFrom_)
        if (auto cell = cellForRowAtIndexPath(*reorderFrom_)) bringSubviewToFront(cell.get());
}

// Selection -----------------------------------------------------------------------------------

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    return *selected_.begin();
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

void UITableView::select(const NSIndexPath& p, bool notify) {
    selected_.insert(p);
    if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected(true);
    if (notify)
        if (auto delegate = delegate_.lock()) delegate->didSelectRowAtIndexPath(*this, p);
}

void UITableView::deselect(const NSIndexPath& p, bool notify) {
    if (!selected_.erase(p)) return;
    if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected(false);
    if (notify)
        if (auto delegate = delegate_.lock()) delegate->didDeselectRowAtIndexPath(*this, p);
}

void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated, UITableViewScrollPosition position) {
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
    if (position != UITableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool) { deselect(indexPath, false); }

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated) {
    ensureGeometry();
    if (!isValid(indexPath)) return;
    CGRect row = rectForRowAtIndexPath(indexPath);
    CGRect b = bounds();
    CGPoint offset = b.origin;
    switch (position) {
    case UITableViewScrollPosition::Top: offset.y = row.origin.y; break;
    case UITableViewScrollPosition::Middle: offset.y = CGRectGetMidY(row) - b.size.height / 2; break;
    case UITableViewScrollPosition::Bottom: offset.y = CGRectGetMaxY(row) - b.size.height; break;
    case UITableViewScrollPosition::None:
        if (row.origin.y < b.origin.y) offset.y = row.origin.y;
        else if (CGRectGetMaxY(row) > CGRectGetMaxY(b)) offset.y = CGRectGetMaxY(row) - b.size.height;
        break;
    }
    offset.y = std::clamp(offset.y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset(offset, animated);
    if (!animated) layoutIfNeeded();
}

// Editing -------------------------------------------------------------------------------------

void UITableView::setEditing(bool editing, bool) {
    if (editing_ == editing) return;
    editing_ = editing;
    setSwipedRow(std::nullopt);
    for (const auto& [path, cell] : cells_) configureCell(*cell, path);
    setNeedsLayout();
}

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
    if (style == UITableViewCellEditingStyle::Insert) {
        if (auto source = dataSource_.lock()) source->commitEditingStyle(*this, style, *path);
        return;
    }
    // Another row's shown delete button goes away; this one's toggles.
    for (const auto& [p, c] : cells_)
        if (c.get() != cell && c->showingDeleteConfirmation()) c->showDeleteConfirmation(false);
    cell->showDeleteConfirmation(!cell->showingDeleteConfirmation(),
                                 delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path) : "Delete");
}

void UITableView::deleteConfirmed(UITableViewCell* cell) {
    auto path = indexPathForCell(cell);
    if (!path) return;
    auto keep = self();
    bool swiped = swipedRow_ == path;
    cell->showDeleteConfirmation(false);
    if (swiped) swipedRow_.reset();
    if (auto source = dataSource_.lock()) source->commitEditingStyle(*this, UITableViewCellEditingStyle::Delete, *path);
    if (swiped)
        if (auto delegate = delegate_.lock()) delegate->didEndEditingRowAtIndexPath(*this, path);
}

void UITableView::reorderTracked(UITableViewCell* cell, UITouchPhase phase, CGPoint inWindow) {
    CGPoint at = convertPointFromView(inWindow, nullptr);
    switch (phase) {
    case UITouchPhase::Began: {
        auto path = indexPathForCell(cell);
        if (!path) return;
        reorderFrom_ = reorderTo_ = path;
        reorderStart_ = at;
        reorderCellTop_ = cell->frame().origin.y;
        bringSubviewToFront(cell);
        break;
    }
    case UITouchPhase::Moved:
    case UITouchPhase::Stationary: {
        if (!reorderFrom_) return;
        const SectionGeometry& g = geometry_[std::size_t(reorderFrom_->section())];
        double height = cell->frame().size.height;
        double first = g.top + g.header, last = g.top + g.height - g.footer - height;
        double y = std::clamp(reorderCellTop_ + at.y - reorderStart_.y, first, std::max(first, last));
        UIView::performWithoutAnimation([&] { cell->setFrame(CGRectMake(0, y, bounds().size.width, height)); });
        // The row whose place the dragged row's middle is over, in its section.
        double middle = y + height / 2 - g.top;
        auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), middle);
        std::int64_t row = it == g.rowTops.begin() ? 0 : std::int64_t(it - g.rowTops.begin()) - 1;
        row = std::clamp<std::int64_t>(row, 0, std::int64_t(g.rowTops.size()) - 1);
        NSIndexPath proposed = NSIndexPath::indexPathForRow(row, reorderFrom_->section());
        if (auto delegate = delegate_.lock()) proposed = delegate->targetIndexPathForMoveFromRowAtIndexPath(*this, *reorderFrom_, proposed);
        if (proposed.section() != reorderFrom_->section() || !isValid(proposed)) return;
        if (proposed != *reorderTo_) {
            // The other rows make room where the dragged one would go.
            auto dragged = cellForRowAtIndexPath(*reorderFrom_);
            std::map<NSIndexPath, UITableViewCellPtr> shown;
            for (const auto& [p, c] : cells_)
                if (c != dragged) shown[p] = c;
            reorderTo_ = proposed;
            UIView::animateWithDuration(0.2, [&] {
                for (const auto& [p, c] : shown)
                    if (p.section() == reorderFrom_->section())
                        c->setFrame(CGRectMake(0, visualRowTop(p), bounds().size.width, c->frame().size.height));
            });
        }
        break;
    }
    case UITouchPhase::Ended:
    case UITouchPhase::Cancelled: {
        if (!reorderFrom_) return;
        NSIndexPath from = *reorderFrom_, to = *reorderTo_;
        reorderFrom_.reset();
        reorderTo_.reset();
        auto keep = self();
        if (from != to && phase == UITouchPhase::Ended) {
            if (auto source = dataSource_.lock()) source->moveRowAtIndexPath(*this, from, to);
            IndexPathUpdates move;
            move.moves.emplace_back(from, to);
            applyUpdates(move);
        } else {
            setNeedsLayout();
            layoutIfNeeded();
        }
        break;
    }
    }
}

// Batch updates -------------------------------------------------------------------------------

void UITableView::addUpdate(const std::function<void(IndexPathUpdates&)>& add) {
    if (updateDepth_ > 0) {
        add(updates_);
        return;
    }
    beginUpdates();
    add(updates_);
    endUpdates();
}

void UITableView::beginUpdates() {
    if (updateDepth_++ == 0) {
        if (reloadPending_) layoutIfNeeded();
        if (countsStale_) refreshCounts();
        updates_ = IndexPathUpdates{};
    }
}

void UITableView::endUpdates() {
    if (updateDepth_ == 0 || --updateDepth_ > 0) return;
    IndexPathUpdates collected = std::move(updates_);
    updates_ = IndexPathUpdates{};
    applyUpdates(collected);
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

void UITableView::applyUpdates(const IndexPathUpdates& u) {
    auto source = dataSource_.lock();
    std::vector<std::int64_t> after;
    std::int64_t sections = source ? std::max<std::int64_t>(0, source->numberOfSectionsInTableView(*this)) : 0;
    for (std::int64_t s = 0; s < sections; ++s) after.push_back(std::max<std::int64_t>(0, source->numberOfRowsInSection(*this, s)));
    std::map<NSIndexPath, NSIndexPath> moved = u.apply(counts_, after, "row");

    std::map<UIView*, CGRect> oldFrames;
    std::map<NSIndexPath, UITableViewCellPtr> kept;
    for (const auto& [path, cell] : cells_) {
        auto it = moved.find(path);
        if (it == moved.end()) {
            recycle(path, cell);
            continue;
        }
        oldFrames[cell.get()] = cell->frame();
        kept[it->second] = cell;
    }
    cells_ = std::move(kept);
    std::set<NSIndexPath> selection;
    for (const auto& p : selected_)
        if (auto it = moved.find(p); it != moved.end()) selection.insert(it->second);
    selected_ = std::move(selection);
    highlighted_.reset();
    if (swipedRow_) {
        auto it = moved.find(*swipedRow_);
        swipedRow_ = it == moved.end() ? std::nullopt : std::optional<NSIndexPath>(it->second);
    }
    counts_ = after;
    countsStale_ = false;
    computeGeometry();
    for (const auto& [path, cell] : cells_) configureCell(*cell, path);
    updateVisibleViews();

    // Rows that stay slide to their new places; new rows fade in.
    if (!UIView::areAnimationsEnabled() || !window()) return;
    std::vector<std::pair<UITableViewCellPtr, CGRect>> slides;
    std::vector<UITableViewCellPtr> fades;
    for (const auto& [path, cell] : cells_) {
        auto it = oldFrames.find(cell.get());
        if (it == oldFrames.end()) fades.push_back(cell);
        else if (it->second != cell->frame()) slides.emplace_back(cell, cell->frame());
    }
    if (slides.empty() && fades.empty()) return;
    UIView::performWithoutAnimation([&] {
        for (auto& [cell, to] : slides) cell->setFrame(oldFrames[cell.get()]);
        for (auto& cell : fades) cell->setAlpha(0);
    });
    UIView::animateWithDuration(kUpdateSeconds, [&] {
        for (auto& [cell, to] : slides) cell->setFrame(to);
        for (auto& cell : fades) cell->setAlpha(1);
    });
}

// Touches: a tap selects ----------------------------------------------------------------------

UITableViewCell* UITableView::cellUnderTouch(UITouch* touch) const {
    for (UIView* v = touch ? touch->view() : nullptr; v && v != this; v = v->superview())
        if (v->superview() == this)
            if (auto cell = dynamic_cast<UITableViewCell*>(v)) return cell;
    return nullptr;
}

void UITableView::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    // A tap anywhere else hides a swiped row's delete button and does nothing more.
    if (swipedRow_) {
        setSwipedRow(std::nullopt);
        return;
    }
    if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    auto path = indexPathForCell(cellUnderTouch(*touches.begin()));
    if (!path) return;
    if (auto delegate = delegate_.lock())
        if (!delegate->shouldHighlightRowAtIndexPath(*this, *path)) return;
    highlighted_ = path;
    if (auto cell = cellForRowAtIndexPath(*path)) cell->setHighlighted(true);
}

void UITableView::touchesMoved(const std::set<UITouch*>&, UIEvent*) {}

void UITableView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    if (!highlighted_ || touches.empty()) return;
    NSIndexPath path = *highlighted_;
    highlighted_.reset();
    auto keep = self();
    auto cell = cellForRowAtIndexPath(path);
    if (cell) cell->setHighlighted(false);
    if (!cell || !CGRectContainsPoint(cell->bounds(), (*touches.begin())->locationInView(cell.get()))) return;
    auto delegate = delegate_.lock();
    if (allowsMultipleSelection_ && selected_.count(path)) {
        std::optional<NSIndexPath> target = delegate ? delegate->willDeselectRowAtIndexPath(*this, path) : path;
        if (target) deselect(*target, true);
        return;
    }
    std::optional<NSIndexPath> target = delegate ? delegate->willSelectRowAtIndexPath(*this, path) : path;
    if (!target || !isValid(*target)) return;
    if (!allowsMultipleSelection_)
        for (const auto& p : std::set(selected_))
            if (p != *target) deselect(p, true);
    select(*target, true);
}

void UITableView::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    if (!highlighted_) return;
    if (auto cell = cellForRowAtIndexPath(*highlighted_)) cell->setHighlighted(false);
    highlighted_.reset();
}
