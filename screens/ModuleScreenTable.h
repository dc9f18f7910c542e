#pragma once

// A module's screen table: the records of its rows, built once from constant rows, and the
// lookup that answers a screen id and a Parent node with a new record of the module's class.
// An id that no row names gives a record with only its id, the class's application and the
// parent's next segue. The record a row gives inherits the parent's next segue unless the
// row names a segue, and the parent screen's application when the row says so.
//
// Every answer is a record of its own, nothing shared with the table or an earlier answer:
// screens change their record (a screen adds buttons, a file browser sets its title). A
// record nobody holds any more is overwritten for a later answer (RecycledScreenRecords). Ids
// are compared exactly. The rows' texts are constants that outlive the table.
// Main queue only.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "screens/BridgeScreenData.h"
#include "screens/Parent.h"
#include "screens/RecycledScreenRecords.h"
#include "screens/ScreenTableRow.h"

template <class Record>
class ModuleScreenTable {
public:
    ModuleScreenTable() = default;
    explicit ModuleScreenTable(std::span<const ScreenTableRow> rows) {
        for (const ScreenTableRow& row : rows) add(row);
    }

    // Adds a row at the end and answers its record, to which a module adds the fields of its
    // own record class (the reference holds until the next add). A row whose id is already in
    // the table replaces that row.
    Record& add(const ScreenTableRow& row) {
        Entry entry;
        row.fill(entry.record);
        entry.ownSegue = row.toSegue != nullptr;
        entry.applicationOfParent = row.applicationOfParent;
        // Each answer gets a copy of the set, its own.
        entry.buttons = std::move(entry.record.buttonBits);
        const auto [found, added] = index_.try_emplace(std::string_view(row.id), entries_.size());
        if (added) entries_.push_back(std::move(entry));
        else entries_[found->second] = std::move(entry);
        return entries_[found->second].record;
    }

    std::shared_ptr<Record> GetScreen(const std::string& screenId, const ParentPtr& parent) const {
        const Entry* entry = find(screenId);
        if (!entry) {
            auto record = std::make_shared<Record>();
            record->id = screenId;
            if (parent) record->toSegue = parent->nextSegue();
            return record;
        }
        std::shared_ptr<Record> record = records_.copyOf(entry->record, entry->buttons.get());
        if (!entry->ownSegue && parent) record->toSegue = parent->nextSegue();
        if (entry->applicationOfParent) {
            ScreenDataPtr opener = parent ? parent->screen() : nullptr;
            record->application = opener ? opener->application : std::string();
        }
        return record;
    }

private:
    struct Entry {
        Record record;
        bool ownSegue = false;
        bool applicationOfParent = false;
        BitManagerPtr buttons;
    };

    // A list of tiles asks for the same child once per tile: the last id found is tried first.
    const Entry* find(const std::string& screenId) const {
        if (lastFound_ < entries_.size() && entries_[lastFound_].record.id == screenId) return &entries_[lastFound_];
        const auto found = index_.find(std::string_view(screenId));
        if (found == index_.end()) return nullptr;
        lastFound_ = found->second;
        return &entries_[found->second];
    }

    std::vector<Entry> entries_;
    RecycledScreenRecords<Record> records_;
    mutable std::size_t lastFound_ = std::size_t(-1);
    // Row id -> entry; the ids are the rows' constant texts.
    std::unordered_map<std::string_view, std::size_t> index_;
};
