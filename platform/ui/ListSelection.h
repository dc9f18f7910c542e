#pragma once

// The selection of a sectioned list (a table's rows, a collection view's items): which items
// are selected, in order, and which one a finger holds highlighted. The list shows the state
// on its cells through the two callbacks and asks its delegate through the hooks; selection
// by code tells the delegate nothing. Main thread only, like the lists.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/NSIndexPath.h"

class ListSelection {
public:
    // Shows an item's state on its cell, when it has one.
    using Show = std::function<void(const NSIndexPath& indexPath, bool on)>;

    // What the list's delegate says; a hook left empty agrees.
    struct Hooks {
        std::function<bool(const NSIndexPath&)> shouldHighlight;
        std::function<void(const NSIndexPath&, bool highlighted)> didHighlight;
        // The item to select (or deselect) instead; none refuses.
        std::function<std::optional<NSIndexPath>(const NSIndexPath&)> willSelect;
        std::function<std::optional<NSIndexPath>(const NSIndexPath&)> willDeselect;
        std::function<void(const NSIndexPath&)> didSelect;
        std::function<void(const NSIndexPath&)> didDeselect;
        // Whether an item is in the data.
        std::function<bool(const NSIndexPath&)> isValid;
    };

    ListSelection(Show showSelected, Show showHighlighted)
        : showSelected_(std::move(showSelected)), showHighlighted_(std::move(showHighlighted)) {}

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }

    bool isSelected(const NSIndexPath& indexPath) const { return selected_.count(indexPath) > 0; }
    // In order; the first of them.
    std::vector<NSIndexPath> selectedItems() const { return {selected_.begin(), selected_.end()}; }
    std::optional<NSIndexPath> firstSelected() const;
    const std::optional<NSIndexPath>& highlighted() const { return highlighted_; }

    // By code: the item alone (with the others, under multiple selection) or, for none, no
    // item at all. An item outside the data is ignored.
    void selectByCode(const std::optional<NSIndexPath>& indexPath, const Hooks& hooks);
    void deselectByCode(const NSIndexPath& indexPath) { deselect(indexPath, nullptr); }

    // A finger came down on an item (none: elsewhere): it is highlighted unless selection is
    // off or the delegate says no. Answers whether it was.
    bool touchBegan(const std::optional<NSIndexPath>& indexPath, const Hooks& hooks);
    // The finger came up, on the highlighted item's cell or off it: the highlight goes and,
    // on it, the tap selects or (under multiple selection) deselects the item. Under single
    // selection a tap on the selected item selects it again, asking the delegate as any tap
    // does: a menu bar or a tab strip acts on every tap, not only on a change.
    void touchEnded(bool onTheItem, const Hooks& hooks);
    void touchCancelled(const Hooks& hooks);

    // A reload: nothing is selected or highlighted any more (the cells are gone).
    void forget();
    // A batch update: the items that stay keep their selection at their new places.
    void follow(const std::map<NSIndexPath, NSIndexPath>& newPlaceOfItem);
    // Shows the state of one item on its (new) cell.
    void showOn(const NSIndexPath& indexPath) const;

private:
    void select(const NSIndexPath& indexPath, const std::function<void(const NSIndexPath&)>& didSelect);
    void deselect(const NSIndexPath& indexPath, const std::function<void(const NSIndexPath&)>& didDeselect);
    void unhighlight(const Hooks& hooks);

    Show showSelected_;
    Show showHighlighted_;
    std::set<NSIndexPath> selected_;
    std::optional<NSIndexPath> highlighted_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
};
