#pragma once

// The arithmetic of a batch of changes to a sectioned list (a table or a collection view):
// given the counts before, the changes (deletes and move sources name places before; inserts
// and move destinations name places after) and the counts after, it checks that they add up
// and tells where each item that stays has gone. A batch that does not add up raises
// NSInternalInconsistencyException with a message that says which count is wrong.

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/ui/NSIndexPath.h"

struct IndexPathUpdates {
    std::vector<NSIndexPath> inserts;
    std::vector<NSIndexPath> deletes;
    // Reloaded items are deleted and inserted again at the same place.
    std::vector<NSIndexPath> reloads;
    std::vector<std::pair<NSIndexPath, NSIndexPath>> moves;
    std::set<std::int64_t> insertedSections;
    std::set<std::int64_t> deletedSections;
    std::set<std::int64_t> reloadedSections;

    bool empty() const {
        return inserts.empty() && deletes.empty() && reloads.empty() && moves.empty() && insertedSections.empty() &&
               deletedSections.empty() && reloadedSections.empty();
    }

    // Each item that stays (moved or not), from its place before to its place after; items
    // deleted or reloaded are absent. `itemWord` names items in messages ("item", "row").
    std::map<NSIndexPath, NSIndexPath> apply(const std::vector<std::int64_t>& before, const std::vector<std::int64_t>& after,
                                             const char* itemWord = "item") const;
};
