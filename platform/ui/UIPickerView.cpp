/*
 * Draws columns of rows around a fixed middle line and turns touches into a selected row per
 * column. Counts come from the data source and are cached by load(), which runs on first need;
 * sizes, titles and row views are asked of the delegate as they're used. A touch picks a column in
 * touchesBegan(), shifts its drawing through trackingOffset_, and changes selected_ only in
 * touchesEnded(), which then tells the delegate. Selections are kept within the row counts, so a
 * reload has to clamp them again.
 */
#include "platform/ui/UIPickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UITouch.h"

namespace {

constexpr double kDefaultRowHeight = 32;

}  // namespace

UIPickerView::UIPickerView(CGRect frame) : UIView(frame) { setBackgroundColor(UIColor::whiteColor()); }

void UIPickerView::setDataSource(std::weak_ptr<UIPickerViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Only marks the counts as stale. The new source is first asked when something needs them,
    // such as the next drawing.
    loaded_ = false;
    setNeedsDisplay();
}

void UIPickerView::setDelegate(std::weak_ptr<UIPickerViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    setNeedsDisplay();
}

// Reads the counts anew and drops the cached row views. Selections survive where their column and
// row still exist; new columns start at row 0. Without a data source there are no columns, and
// negative counts are taken as 0.
void UIPickerView::load() {
    // Set before the source is asked, because its answers may call back into the picker, and the
    // getters would then start load() again.
    loaded_ = true;
    rowViews_.clear();
    auto source = dataSource_.lock();
    std::int64_t components = source ? std::max<std::int64_t>(0, source->numberOfComponentsInPickerView(*this)) : 0;
    rows_.assign(std::size_t(components), 0);
    selected_.resize(std::size_t(components), 0);
    for (std::int64_t c = 0; c < components; ++c) {
        rows_[std::size_t(c)] = std::max<std::int64_t>(0, source->numberOfRowsInComponent(*this, c));
        // A selection of 7 in a column that shrank to 5 rows becomes 4. The inner max keeps the
        // upper bound at 0 for an empty column, since clamp needs bounds in order.
        selected_[std::size_t(c)] = std::clamp<std::int64_t>(selected_[std::size_t(c)], 0, std::max<std::int64_t>(0, rows_[std::size_t(c)] - 1));
    }
}

std::int64_t UIPickerView::numberOfComponents() {
    if (!loaded_) load();
    return std::int64_t(rows_.size());
}

std::int64_t UIPickerView::numberOfRowsInComponent(std::int64_t component) {
    if (!loaded_) load();
    return component >= 0 && component < std::int64_t(rows_.size()) ? rows_[std::size_t(component)] : 0;
}

void UIPickerView::reloadAllComponents() {
    load();
    setNeedsDisplay();
}

// Refreshes one column and leaves the others' views and selections as they are. If the counts were
// never loaded, or the column isn't known, the whole picker is reloaded instead.
void UIPickerView::reloadComponent(std::int64_t component) {
    if (!loaded_ || component < 0 || component >= std::int64_t(rows_.size())) {
        reloadAllComponents();
        return;
    }
    auto source = dataSource_.lock();
    std::size_t c = std::size_t(component);
    // The cache is keyed by column, then row, so the first half of the key finds this column's
    // views.
    std::erase_if(rowViews_, [component](const auto& entry) { return entry.first.first == component; });
    rows_[c] = source ? std::max<std::int64_t>(0, source->numberOfRowsInComponent(*this, component)) : 0;
    selected_[c] = std::clamp<std::int64_t>(selected_[c], 0, std::max<std::int64_t>(0, rows_[c] - 1));
    setNeedsDisplay();
}

// Clamps a row out of range to the nearest one and ignores an unknown column. The delegate isn't
// told: it hears only of choices made by touch.
void UIPickerView::selectRow(std::int64_t row, std::int64_t component, bool) {
    if (!loaded_) load();
    if (component < 0 || component >= std::int64_t(rows_.size())) return;
    std::size_t c = std::size_t(component);
    selected_[c] = std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(0, rows_[c] - 1));
    setNeedsDisplay();
}

// Gives -1 for an unknown or empty column, although selected_ holds 0 for an empty one; callers
// test for a negative row.
std::int64_t UIPickerView::selectedRowInComponent(std::int64_t component) {
    if (!loaded_) load();
    if (component < 0 || component >= std::int64_t(rows_.size()) || rows_[std::size_t(component)] == 0) return -1;
    return selected_[std::size_t(component)];
}

double UIPickerView::rowHeight(std::int64_t component) {
    auto delegate = delegate_.lock();
    std::optional<double> h = delegate ? delegate->rowHeightForComponent(*this, component) : std::nullopt;
    // A missing, zero or negative height falls back to the default, so the divisions by row height
    // elsewhere never meet zero.
    return h && *h > 0 ? *h : kDefaultRowHeight;
}

CGRect UIPickerView::columnsArea() const {
    const CGRect b = bounds();
    const UIEdgeInsets safe = safeAreaInsets();
    return CGRectMake(b.origin.x + safe.left, b.origin.y + safe.top, std::max(0.0, b.size.width - safe.left - safe.right),
                      std::max(0.0, b.size.height - safe.top - safe.bottom));
}

// Columns with a positive width from the delegate keep it; the rest share what remains equally. In
// an area 320 wide, one column of 100 and two without a width get 100, 110 and 110, so the third
// starts at 210. If each has a width, say 100 and 60, the set is centred and starts at 80. Widths
// that add up to more than the area start at its left edge and run past it.
CGRect UIPickerView::componentRect(std::int64_t component) {
    std::int64_t count = numberOfComponents();
    if (component < 0 || component >= count) return CGRectZero;
    const CGRect area = columnsArea();
    auto delegate = delegate_.lock();
    std::vector<double> widths(std::size_t(count), 0);
    double fixed = 0;
    int flexible = 0;
    for (std::int64_t c = 0; c < count; ++c) {
        std::optional<double> w = delegate ? delegate->widthForComponent(*this, c) : std::nullopt;
        widths[std::size_t(c)] = w && *w > 0 ? *w : 0;
        fixed += widths[std::size_t(c)];
        if (widths[std::size_t(c)] == 0) ++flexible;
    }
    double share = flexible ? std::max(0.0, area.size.width - fixed) / flexible : 0;
    // Columns that leave room over stand in the middle, as a wheel set is drawn.
    double x = area.origin.x + (flexible ? 0 : std::max(0.0, (area.size.width - fixed) / 2));
    for (std::int64_t c = 0; c < component; ++c) x += widths[std::size_t(c)] > 0 ? widths[std::size_t(c)] : share;
    return CGRectMake(x, area.origin.y, widths[std::size_t(component)] > 0 ? widths[std::size_t(component)] : share, area.size.height);
}

std::int64_t UIPickerView::componentAt(double x) {
    for (std::int64_t c = 0; c < numberOfComponents(); ++c) {
        CGRect r = componentRect(c);
        // The right edge is excluded, so a point on a shared border belongs to the column on its
        // right.
        if (x >= r.origin.x && x < CGRectGetMaxX(r)) return c;
    }
    return -1;
}

CGSize UIPickerView::rowSizeForComponent(std::int64_t component) {
    return {componentRect(component).size.width, rowHeight(component)};
}

std::string UIPickerView::titleForRow(std::int64_t row, std::int64_t component) {
    auto delegate = delegate_.lock();
    if (!delegate) return "";
    return delegate->titleForRow(*this, row, component).value_or("");
}

// Gives the delegate the view it returned earlier for this same row, so it can be refilled instead
// of built again. The result is sized to the row and laid out at once, because it is drawn
// straight into the picker's context and never added as a subview.
UIViewPtr UIPickerView::viewForRow(std::int64_t row, std::int64_t component) {
    auto delegate = delegate_.lock();
    if (!delegate || row < 0 || row >= numberOfRowsInComponent(component)) return nullptr;
    UIViewPtr& kept = rowViews_[{component, row}];
    kept = delegate->viewForRow(*this, row, component, kept);
    if (!kept) {
        // The lookup above created an entry; without a view it is removed again, and drawRect()
        // draws the title instead.
        rowViews_.erase({component, row});
        return nullptr;
    }
    CGSize size = rowSizeForComponent(component);
    kept->setFrame(CGRectMake(0, 0, size.width, size.height));
    kept->layoutIfNeeded();
    return kept;
}

// Unless a label was set, reads out the selected titles from left to right: "10" and "30" give "10
// 30". Empty columns are passed over. The cast is needed because the getters may have to load the
// counts first.
std::string UIPickerView::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    if (!own.empty()) return own;
    auto self = const_cast<UIPickerView*>(this);
    std::string out;
    for (std::int64_t c = 0; c < self->numberOfComponents(); ++c) {
        std::int64_t row = self->selectedRowInComponent(c);
        if (row < 0) continue;
        if (!out.empty()) out += " ";
        out += self->titleForRow(row, c);
    }
    return out;
}

// Draws each column outward from its selected row, which is centred when no drag is going on. Only
// the tracked column is shifted by the drag.
void UIPickerView::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGRect b = bounds();
    // The wheels turn inside the safe area: rows stay off a notched screen's home indicator.
    const CGRect area = columnsArea();
    const double middle = CGRectGetMidY(area);
    const double half = area.size.height / 2;
    c->saveGState();
    c->clipToRect(CGRectMake(b.origin.x, area.origin.y, b.size.width, area.size.height));
    TextStyle style;
    style.font = {"DejaVu Sans", false, 20};
    style.alignment = TextAlignment::Center;
    style.lineBreak = LineBreakMode::TruncateTail;
    for (std::int64_t component = 0; component < numberOfComponents(); ++component) {
        CGRect column = componentRect(component);
        double h = rowHeight(component);
        std::int64_t selected = selectedRowInComponent(component);
        if (selected < 0) continue;
        double offset = component == trackingComponent_ ? trackingOffset_ : 0;
        // Rows to try on either side of the selection. An area 216 high with rows of 32 gives
        // ceil(3.375) + 1 = 5; those that fall outside the area are skipped below.
        int reach = int(std::ceil(half / h)) + 1;
        for (int k = -reach; k <= reach; ++k) {
            std::int64_t row = selected + k;
            if (row < 0 || row >= numberOfRowsInComponent(component)) continue;
            double top = middle - h / 2 + k * h + offset;
            if (top + h < area.origin.y || top > CGRectGetMaxY(area)) continue;
            // Rows fade away from the middle, as on a wheel.
            double distance = std::fabs(top + h / 2 - middle) / std::max(1.0, half);
            // Full strength in the middle, 0.625 halfway out and 0.25 at the edge, below which it
            // doesn't go. The divisor above is at least 1, so an area without height doesn't
            // divide by zero.
            double fade = std::max(0.25, 1 - distance * 0.75);
            if (UIViewPtr view = viewForRow(row, component)) {
                c->saveGState();
                c->clipToRect(CGRectMake(column.origin.x, top, column.size.width, h));
                c->translate(column.origin.x, top);
                // The layer fades the finished view as a whole; fading its parts one by one would
                // let overlapping ones show through each other.
                c->beginTransparencyLayer(fade);
                view->renderInContext(*c);
                c->endTransparencyLayer();
                c->restoreGState();
                continue;
            }
            style.color = {0, 0, 0, fade};
            double lh = TextLayout::lineHeight(style.font);
            // The line is centred in the row's height, with a margin of 4 on both sides.
            TextLayout::draw(*c, titleForRow(row, component),
                             CGRectMake(column.origin.x + 4, top + (h - lh) / 2, std::max(0.0, column.size.width - 8), lh), style);
        }
    }
    if (showsSelectionIndicator_) {
        // The band holds the tallest of the selected rows.
        double h = numberOfComponents() > 0 ? 0 : kDefaultRowHeight;
        for (std::int64_t component = 0; component < numberOfComponents(); ++component) h = std::max(h, rowHeight(component));
        c->setFillColor({0.78, 0.78, 0.8, 1});
        c->fillRect(CGRectMake(0, middle - h / 2, b.size.width, 0.5));
        c->fillRect(CGRectMake(0, middle + h / 2, b.size.width, 0.5));
    }
    c->restoreGState();
}

void UIPickerView::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty()) return;
    CGPoint p = (*touches.begin())->locationInView(this);
    // A touch outside the columns gives -1, which makes the later touch methods ignore it.
    trackingComponent_ = componentAt(p.x);
    trackingStartY_ = p.y;
    trackingOffset_ = 0;
    trackingMoved_ = false;
}

void UIPickerView::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty() || trackingComponent_ < 0) return;
    trackingOffset_ = (*touches.begin())->locationInView(this).y - trackingStartY_;
    // Past 10 points the touch counts as a drag for good, even if the finger comes back; shorter
    // movements still end as a tap.
    if (std::fabs(trackingOffset_) > 10) trackingMoved_ = true;
    setNeedsDisplay();
}

void UIPickerView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    std::int64_t component = trackingComponent_;
    // Cleared before any early return, so the column is drawn without the drag offset from here
    // on.
    trackingComponent_ = -1;
    setNeedsDisplay();
    if (touches.empty() || component < 0) return;
    std::int64_t count = numberOfRowsInComponent(component);
    if (count == 0) return;
    double h = rowHeight(component);
    std::int64_t from = selectedRowInComponent(component);
    std::int64_t to;
    if (trackingMoved_) {
        // Content follows the finger: a drag down brings earlier rows to the middle.
        to = from - std::int64_t(std::lround(trackingOffset_ / h));
    } else {
        double y = (*touches.begin())->locationInView(this).y;
        // A tap picks the row under the finger, counted from the middle: 40 below it with rows of
        // 32 rounds to 1, the next row.
        to = from + std::int64_t(std::lround((y - CGRectGetMidY(columnsArea())) / h));
    }
    to = std::clamp<std::int64_t>(to, 0, count - 1);
    // Also covers drags and taps beyond the first or last row when that row is already selected:
    // the delegate hears only of real changes.
    if (to == from) return;
    selected_[std::size_t(component)] = to;
    // Keeps the picker alive through the call, since the delegate may let go of it there. The
    // selection is stored first, so a delegate that asks for it gets the new row.
    auto keep = self();
    if (auto delegate = delegate_.lock()) delegate->didSelectRow(*this, to, component);
}

// Drops the drag without choosing a row: the column returns to its old selection and the delegate
// isn't told.
void UIPickerView::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    trackingComponent_ = -1;
    setNeedsDisplay();
}
