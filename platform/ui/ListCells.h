#pragma once

// The cells a list shows, by the index paths of their items (a table's rows, a collection
// view's items; or by another key: a collection view's supplementary views), and how they go
// through a change: cells leaving the area the list keeps ready are recycled; in a batch
// update the cells of items that stay move to the items' new places and slide there on
// screen, the others are recycled, and cells of new items fade in. Shared by the table and
// the collection view. Main thread only, like the lists.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"

// How long a batch update's slides and fades take, in the table and the collection view.
inline constexpr double ListCellsUpdateSeconds = 0.3;

template <class Cell, class Key = NSIndexPath>
class ListCells {
public:
    using CellPtr = std::shared_ptr<Cell>;
    using Recycle = std::function<void(const Key& key, const CellPtr& cell)>;

    CellPtr cellAt(const Key& indexPath) const {
        auto found = cells_.find(indexPath);
        return found == cells_.end() ? nullptr : found->second;
    }
    std::optional<Key> indexPathOf(const UIView* cell) const {
        for (const auto& [path, c] : cells_)
            if (c.get() == cell) return path;
        return std::nullopt;
    }
    const std::map<Key, CellPtr>& all() const { return cells_; }
    void put(const Key& indexPath, CellPtr cell) { cells_[indexPath] = std::move(cell); }

    // The cells whose frames meet the rect (the list's bounds), in index path order.
    std::vector<CellPtr> visibleCells(CGRect rect) const {
        std::vector<CellPtr> out;
        for (const auto& [path, cell] : cells_)
            if (CGRectIntersectsRect(cell->frame(), rect)) out.push_back(cell);
        return out;
    }
    std::vector<Key> visibleIndexPaths(CGRect rect) const {
        std::vector<Key> out;
        for (const auto& [path, cell] : cells_)
            if (CGRectIntersectsRect(cell->frame(), rect)) out.push_back(path);
        return out;
    }

    // Shows a selection's state on the cells.
    ListSelection::Show selectedShower() const {
        return [this](const NSIndexPath& p, bool on) {
            if (CellPtr cell = cellAt(p)) cell->setSelected(on);
        };
    }
    ListSelection::Show highlightedShower() const {
        return [this](const NSIndexPath& p, bool on) {
            if (CellPtr cell = cellAt(p)) cell->setHighlighted(on);
        };
    }

    // The item whose cell (a subview of the list) holds the view a touch began in, if any.
    std::optional<Key> itemUnderTouch(const UIView* list, const UITouch* touch) const {
        for (UIView* v = touch ? touch->view() : nullptr; v && v != list; v = v->superview())
            if (v->superview() == list && dynamic_cast<Cell*>(v)) return indexPathOf(v);
        return std::nullopt;
    }
    // Whether a touch of the set is now within the item's cell.
    bool touchIsOnItem(const std::optional<Key>& indexPath, const std::set<UITouch*>& touches) const {
        CellPtr cell = indexPath ? cellAt(*indexPath) : nullptr;
        return cell && !touches.empty() && CGRectContainsPoint(cell->bounds(), (*touches.begin())->locationInView(cell.get()));
    }

    // Recycles the cells of the items not wanted (a set or a map of index paths), first, so
    // that the items coming into the area reuse them.
    template <class Wanted>
    void keepOnly(const Wanted& wanted, const Recycle& recycle) {
        for (auto it = cells_.begin(); it != cells_.end();) {
            if (wanted.count(it->first)) {
                ++it;
                continue;
            }
            CellPtr cell = it->second;
            Key path = it->first;
            it = cells_.erase(it);
            recycle(path, cell);
        }
    }
    void recycleAll(const Recycle& recycle) { keepOnly(std::map<Key, int>(), recycle); }

    // Where the kept cells were before a batch update, for the slide.
    struct Before {
        std::map<const UIView*, CGPoint> centers;
        std::map<const UIView*, CGRect> bounds;
    };
    // The first half of a batch update: the cells of items that stay go with their items to
    // their new places; the others are recycled.
    Before carryThrough(const std::map<Key, Key>& newPlaceOfItem, const Recycle& recycle) {
        Before before;
        std::map<Key, CellPtr> kept;
        for (const auto& [path, cell] : cells_) {
            auto it = newPlaceOfItem.find(path);
            if (it == newPlaceOfItem.end()) {
                recycle(path, cell);
                continue;
            }
            before.centers[cell.get()] = cell->center();
            before.bounds[cell.get()] = cell->bounds();
            kept[it->second] = cell;
        }
        cells_ = std::move(kept);
        return before;
    }
    // The second half, once the list has laid its cells out at the new places: the kept ones
    // slide from where they were, new ones fade in, over the seconds when `animated`. The
    // completion runs on the main queue after the animation (at once, on the next turn, when
    // nothing moves).
    void animate(const Before& before, bool animated, double seconds, std::function<void(bool)> completion) {
        struct Slide {
            UIViewPtr view;
            CGPoint center;
            CGRect bounds;
        };
        std::vector<Slide> slides;
        std::vector<std::pair<UIViewPtr, double>> fades;
        for (const auto& [path, cell] : cells_) {
            auto was = before.centers.find(cell.get());
            if (was == before.centers.end()) fades.emplace_back(cell, cell->alpha());
            else if (was->second != cell->center() || before.bounds.at(cell.get()) != cell->bounds())
                slides.push_back({cell, cell->center(), cell->bounds()});
        }
        if (!animated || (slides.empty() && fades.empty())) {
            if (completion) DispatchQueue::main()->async([completion] { completion(true); });
            return;
        }
        UIView::performWithoutAnimation([&] {
            for (auto& slide : slides) {
                slide.view->setBounds(before.bounds.at(slide.view.get()));
                slide.view->setCenter(before.centers.at(slide.view.get()));
            }
            for (auto& [view, alpha] : fades) view->setAlpha(0);
        });
        UIView::animateWithDuration(
            seconds,
            [&] {
                for (auto& slide : slides) {
                    slide.view->setBounds(slide.bounds);
                    slide.view->setCenter(slide.center);
                }
                for (auto& [view, alpha] : fades) view->setAlpha(alpha);
            },
            std::move(completion));
    }

    // Set while the list puts its cells in place, so that a layout the cells cause does not
    // start another; the guard answered clears it.
    bool isPlacing() const { return placing_; }
    [[nodiscard]] auto placing() {
        struct Guard {
            bool& flag;
            ~Guard() { flag = false; }
        };
        placing_ = true;
        return Guard{placing_};
    }

private:
    std::map<Key, CellPtr> cells_;
    bool placing_ = false;
};
