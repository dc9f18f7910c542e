/*
 * Carries a tap from touchBegan(), which records the highlight, to touchEnded(), which clears it
 * and then selects or deselects. Taps and code share select() and deselect(), which change the
 * set, then the cell, then tell the hook; code passes none. forget() and follow() change only the
 * state, and showOn() brings a cell in line with it.
 */
#include "platform/ui/ListSelection.h"

std::optional<NSIndexPath> ListSelection::firstSelected() const {
    if (selected_.empty()) return std::nullopt;
    return *selected_.begin();
}

void ListSelection::select(const NSIndexPath& indexPath, const std::function<void(const NSIndexPath&)>& didSelect) {
    selected_.insert(indexPath);
    if (showSelected_) showSelected_(indexPath, true);
    if (didSelect) didSelect(indexPath);
}

void ListSelection::deselect(const NSIndexPath& indexPath, const std::function<void(const NSIndexPath&)>& didDeselect) {
    if (!selected_.erase(indexPath)) return;
    if (showSelected_) showSelected_(indexPath, false);
    if (didDeselect) didDeselect(indexPath);
}

void ListSelection::selectByCode(const std::optional<NSIndexPath>& indexPath, const Hooks& hooks) {
    if (!indexPath) {
        // Walks a copy, since deselect() erases from the set being walked.
        for (const auto& p : std::set(selected_)) deselect(p, nullptr);
        return;
    }
    if (hooks.isValid && !hooks.isValid(*indexPath)) return;
    if (!allowsMultipleSelection_)
        for (const auto& p : std::set(selected_))
            if (p != *indexPath) deselect(p, nullptr);
    select(*indexPath, nullptr);
}

bool ListSelection::touchBegan(const std::optional<NSIndexPath>& indexPath, const Hooks& hooks) {
    if (!allowsSelection_ || !indexPath) return false;
    if (hooks.shouldHighlight && !hooks.shouldHighlight(*indexPath)) return false;
    highlighted_ = indexPath;
    if (showHighlighted_) showHighlighted_(*indexPath, true);
    if (hooks.didHighlight) hooks.didHighlight(*indexPath, true);
    return true;
}

void ListSelection::unhighlight(const Hooks& hooks) {
    // Needs a highlight, which both callers check. The path is copied out so that the callbacks
    // already find the highlight gone.
    NSIndexPath path = *highlighted_;
    highlighted_.reset();
    if (showHighlighted_) showHighlighted_(path, false);
    if (hooks.didHighlight) hooks.didHighlight(path, false);
}

void ListSelection::touchEnded(bool onTheItem, const Hooks& hooks) {
    if (!highlighted_) return;
    NSIndexPath path = *highlighted_;
    unhighlight(hooks);
    if (!onTheItem) return;
    if (isSelected(path) && allowsMultipleSelection_) {
        std::optional<NSIndexPath> target = hooks.willDeselect ? hooks.willDeselect(path) : path;
        if (target) deselect(*target, hooks.didDeselect);
        return;
    }
    // The delegate may redirect the tap: if row 2 is tapped and it answers row 5, row 5 is
    // selected. The answer, not the tapped item, is checked against the data.
    std::optional<NSIndexPath> target = hooks.willSelect ? hooks.willSelect(path) : path;
    if (!target || (hooks.isValid && !hooks.isValid(*target))) return;
    // A tap on the item already selected skips it here, so didSelect runs again without a
    // didDeselect.
    if (!allowsMultipleSelection_)
        for (const auto& p : std::set(selected_))
            if (p != *target) deselect(p, hooks.didDeselect);
    select(*target, hooks.didSelect);
}

void ListSelection::touchCancelled(const Hooks& hooks) {
    if (highlighted_) unhighlight(hooks);
}

void ListSelection::forget() {
    selected_.clear();
    highlighted_.reset();
}

void ListSelection::follow(const std::map<NSIndexPath, NSIndexPath>& newPlaceOfItem) {
    // Built apart so that moves cannot collide: with 1 to 2 and 2 to 1, both stay selected.
    std::set<NSIndexPath> kept;
    for (const auto& p : selected_)
        if (auto it = newPlaceOfItem.find(p); it != newPlaceOfItem.end()) kept.insert(it->second);
    selected_ = std::move(kept);
    // A finger still down then selects nothing, as touchEnded() returns without a highlight.
    highlighted_.reset();
}

void ListSelection::showOn(const NSIndexPath& indexPath) const {
    if (showSelected_) showSelected_(indexPath, isSelected(indexPath));
    if (showHighlighted_) showHighlighted_(indexPath, highlighted_ == indexPath);
}
