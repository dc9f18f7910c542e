/*
 * Checks a batch of list changes against the item counts before and after, and maps the old place
 * of each item that stays to its new one. Sections are paired first, old with new; then deletes,
 * inserts, reloads and moves are gathered into sets and maps; last, each new section is filled
 * from its old partner. The first check that fails raises, so no partial result is returned.
 */
#include "platform/ui/IndexPathUpdates.h"

#include <string>

#include "platform/foundation/NSException.h"

namespace {

// Must not return: the code after each check indexes the count vectors on the strength of what was
// checked.
[[noreturn]] void inconsistent(const std::string& why) {
    NSException::raise(NSInternalInconsistencyException, "Invalid update: " + why);
}

std::string text(const NSIndexPath& p) {
    return "{length = 2, path = " + std::to_string(p.section()) + " - " + std::to_string(p.item()) + "}";
}

}  // namespace

std::map<NSIndexPath, NSIndexPath> IndexPathUpdates::apply(const std::vector<std::int64_t>& before,
                                                           const std::vector<std::int64_t>& after,
                                                           const char* itemWord) const {
    const std::string word = itemWord;
    std::int64_t oldSections = std::int64_t(before.size()), newSections = std::int64_t(after.size());
    // For example, 3 sections with 1 deleted and 2 inserted must give 4.
    if (newSections != oldSections - std::int64_t(deletedSections.size()) + std::int64_t(insertedSections.size()))
        inconsistent("invalid number of sections. The number of sections contained after the update (" +
                     std::to_string(newSections) + ") must be equal to the number of sections contained before the update (" +
                     std::to_string(oldSections) + "), plus or minus the number of sections inserted or deleted (" +
                     std::to_string(insertedSections.size()) + " inserted, " + std::to_string(deletedSections.size()) +
                     " deleted).");
    for (std::int64_t s : deletedSections)
        if (s < 0 || s >= oldSections)
            inconsistent("attempt to delete section " + std::to_string(s) + ", but there are only " +
                         std::to_string(oldSections) + " sections before the update");
    // A reloaded section is named by its old index, but that index has to fit the new count too.
    for (std::int64_t s : reloadedSections)
        if (s < 0 || s >= oldSections || s >= newSections)
            inconsistent("attempt to reload section " + std::to_string(s) + ", which does not exist");
    for (std::int64_t s : insertedSections)
        if (s < 0 || s >= newSections)
            inconsistent("attempt to insert section " + std::to_string(s) + ", but there are only " +
                         std::to_string(newSections) + " sections after the update");

    // Sections that stay fill the places that inserted sections leave free, in order. A
    // reloaded section keeps its place but none of its items.
    std::vector<std::int64_t> oldOfNew(std::size_t(newSections), -1), newOfOld(std::size_t(oldSections), -1);
    {
        // For example, with 3 sections before, section 0 deleted and a section inserted at 1, old
        // 1 goes to new 0, and old 2 skips the inserted place and goes to new 2. That makes
        // newOfOld {-1, 0, 2} and oldOfNew {1, -1, 2}, where -1 means no partner.
        std::int64_t next = 0;
        for (std::int64_t s = 0; s < oldSections; ++s) {
            if (deletedSections.count(s)) continue;
            while (next < newSections && insertedSections.count(next)) ++next;
            // The checks above leave exactly as many free places as there are surviving sections,
            // so this is a guard against indexing past the end.
            if (next >= newSections) break;
            newOfOld[std::size_t(s)] = next;
            oldOfNew[std::size_t(next)] = s;
            ++next;
        }
    }
    // The section is tested before its count is read, so a path with a wild section number gives
    // false and not an out-of-range read.
    auto oldValid = [&](const NSIndexPath& p) {
        return p.section() >= 0 && p.section() < oldSections && p.item() >= 0 && p.item() < before[std::size_t(p.section())];
    };
    auto newValid = [&](const NSIndexPath& p) {
        return p.section() >= 0 && p.section() < newSections && p.item() >= 0 && p.item() < after[std::size_t(p.section())];
    };
    // Gives 0 for a section that does not exist, so the error messages below can be built for any
    // path.
    auto countBefore = [&](std::int64_t s) { return s >= 0 && s < oldSections ? before[std::size_t(s)] : 0; };
    auto countAfter = [&](std::int64_t s) { return s >= 0 && s < newSections ? after[std::size_t(s)] : 0; };

    // As sets, a path listed twice counts once in the sums below.
    std::set<NSIndexPath> gone(deletes.begin(), deletes.end());
    std::set<NSIndexPath> added(inserts.begin(), inserts.end());
    for (const auto& p : reloads) {
        if (!oldValid(p)) inconsistent("attempt to reload " + word + " " + text(p) + ", which does not exist");
        // A reload becomes a delete at the old path and an insert in the section's new place,
        // under the same item number. If old section 1 is now section 0, reloading item 2 of it
        // deletes 1 - 2 and inserts 0 - 2. In a deleted section only the delete is left.
        gone.insert(p);
        std::int64_t ns = newOfOld[std::size_t(p.section())];
        if (ns >= 0) added.insert(NSIndexPath::indexPathForItem(p.item(), ns));
    }
    for (const auto& p : gone)
        if (!oldValid(p))
            inconsistent("attempt to delete " + word + " " + std::to_string(p.item()) + " from section " +
                         std::to_string(p.section()) + ", which only contains " + std::to_string(countBefore(p.section())) +
                         " " + word + "s before the update");
    for (const auto& p : added)
        if (!newValid(p))
            inconsistent("attempt to insert " + word + " " + std::to_string(p.item()) + " into section " +
                         std::to_string(p.section()) + ", but there are only " + std::to_string(countAfter(p.section())) +
                         " " + word + "s in section " + std::to_string(p.section()) + " after the update");
    // The same moves keyed both ways, by old path and by new path. They are read after the reloads
    // have joined gone and added, so moving an item that is also reloaded raises as well.
    std::map<NSIndexPath, NSIndexPath> moveTo, moveFrom;
    for (const auto& [from, to] : moves) {
        if (!oldValid(from) || !newValid(to)) inconsistent("attempt to move index path " + text(from) + " to index path " + text(to));
        if (gone.count(from) || moveTo.count(from)) inconsistent("attempt to move index path " + text(from) + " more than once or after deleting it");
        if (added.count(to) || moveFrom.count(to)) inconsistent("attempt to move to index path " + text(to) + " that is also inserted or moved to");
        moveTo[from] = to;
        moveFrom[to] = from;
    }

    std::map<NSIndexPath, NSIndexPath> result;
    for (std::int64_t ns = 0; ns < newSections; ++ns) {
        std::int64_t os = oldOfNew[std::size_t(ns)];
        bool reloaded = os >= 0 && reloadedSections.count(os);
        // Old items that are neither deleted, reloaded nor moved away, in their old order. The
        // list stays empty for an inserted or reloaded section.
        std::vector<NSIndexPath> survivors;
        if (os >= 0 && !reloaded)
            for (std::int64_t i = 0; i < before[std::size_t(os)]; ++i) {
                NSIndexPath p = NSIndexPath::indexPathForItem(i, os);
                if (!gone.count(p) && !moveTo.count(p)) survivors.push_back(p);
            }
        // Counts the new places already spoken for by an insert or an arriving move. No place is
        // counted twice, since a move onto an inserted place has raised above.
        std::int64_t fixed = 0;
        for (std::int64_t i = 0; i < after[std::size_t(ns)]; ++i) {
            NSIndexPath q = NSIndexPath::indexPathForItem(i, ns);
            if (added.count(q) || moveFrom.count(q)) ++fixed;
        }
        bool fresh = os < 0 || reloaded;
        // With 5 items before, 1 deleted, 1 moved out and 2 inserted, 3 survivors and 2 fixed
        // places require a count of 5 after. An inserted or reloaded section may have any count,
        // as it has no survivors to account for.
        if (!fresh && std::int64_t(survivors.size()) + fixed != after[std::size_t(ns)])
            inconsistent("invalid number of " + word + "s in section " + std::to_string(ns) + ". The number of " + word +
                         "s contained in an existing section after the update (" + std::to_string(after[std::size_t(ns)]) +
                         ") must be equal to the number of " + word + "s contained in that section before the update (" +
                         std::to_string(before[std::size_t(os)]) + "), plus or minus the number of " + word +
                         "s inserted or deleted (" + std::to_string(after[std::size_t(ns)] - std::int64_t(survivors.size()) - fixed) +
                         " unaccounted for) and plus or minus the number of " + word + "s moved into or out of that section.");
        if (fresh) {
            // New or reloaded: only moves into it keep their items.
            for (std::int64_t i = 0; i < after[std::size_t(ns)]; ++i) {
                auto m = moveFrom.find(NSIndexPath::indexPathForItem(i, ns));
                if (m != moveFrom.end()) result[m->second] = m->first;
            }
            continue;
        }
        // Survivors take the places left free, in order. With 3 items, item 0 deleted and one
        // inserted at 1, old 1 goes to 0, place 1 is skipped and old 2 stays at 2. The count check
        // above keeps next within survivors.
        std::size_t next = 0;
        for (std::int64_t i = 0; i < after[std::size_t(ns)]; ++i) {
            NSIndexPath q = NSIndexPath::indexPathForItem(i, ns);
            if (added.count(q)) continue;
            auto m = moveFrom.find(q);
            if (m != moveFrom.end()) result[m->second] = q;
            else result[survivors[next++]] = q;
        }
    }
    // A move out of a deleted section still lands.
    for (const auto& [from, to] : moveTo) result[from] = to;
    return result;
}
