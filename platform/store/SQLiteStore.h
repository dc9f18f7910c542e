#pragma once

// The store file of a coordinator: opening (creating or migrating it), reading rows for
// fetches and counts, and writing a context's changes in one transaction.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/store/NSFetchRequest.h"
#include "platform/store/NSManagedObjectModel.h"
#include "platform/store/SQLiteDatabase.h"

struct StoreRow {
    std::int64_t rowid = 0;
    // In the entity's attribute order; empty when the values were not asked for.
    std::vector<Value> values;
    // The columns whose stored value their attribute's kind cannot take (read as nil), by
    // attribute index, as stored: text written by hand where a number belongs.
    std::vector<std::pair<std::size_t, Value>> unreadable;
};

struct StoreChanges {
    struct Insert {
        const NSEntityDescription* entity;
        std::vector<Value> values;
    };
    struct Update {
        const NSEntityDescription* entity;
        std::int64_t rowid;
        std::vector<std::pair<std::size_t, Value>> values;  // attribute index, new value
    };
    struct Delete {
        const NSEntityDescription* entity;
        std::int64_t rowid;
    };
    std::vector<Insert> inserts;
    std::vector<Update> updates;
    std::vector<Delete> deletes;
};

class SQLiteStore {
public:
    // See NSPersistentStoreCoordinator::addPersistentStore.
    static std::unique_ptr<SQLiteStore> open(const std::string& path, std::shared_ptr<const NSManagedObjectModel> model,
                                             bool migrate, NSError* error);

    const std::string& path() const { return path_; }

    // Rows of the entity matching the predicate (already free of variables and with its
    // constant in the attribute's kind), in the descriptors' order, at most `limit` (0: all).
    std::optional<std::vector<StoreRow>> fetchRows(const NSEntityDescription& entity, const std::optional<NSPredicate>& predicate,
                                                   const std::vector<NSSortDescriptor>& sortDescriptors, std::size_t limit,
                                                   bool withValues, NSError* error);
    // The rows with these rowids (those that still exist), in no particular order.
    std::optional<std::vector<StoreRow>> rowsWithIdentifiers(const NSEntityDescription& entity,
                                                             const std::vector<std::int64_t>& rowids, NSError* error);
    std::optional<std::size_t> countRows(const NSEntityDescription& entity, const std::optional<NSPredicate>& predicate,
                                         NSError* error);
    // One dictionary per row of the given attributes (nil values left out).
    std::optional<Array> fetchDictionaries(const NSEntityDescription& entity, const std::optional<NSPredicate>& predicate,
                                           const std::vector<NSSortDescriptor>& sortDescriptors, std::size_t limit,
                                           const std::vector<std::size_t>& attributes, bool distinct, NSError* error);

    // Writes every change in one transaction: all of them or, on any failure, none.
    // `newRowids` receives the rowids of the inserts, in order.
    bool save(const StoreChanges& changes, std::vector<std::int64_t>* newRowids, NSError* error);

    // Called inside the save's transaction after each row written, with the number written so
    // far. Tests use it to stop a process in the middle of a save; nullptr removes it.
    static void setSaveStepHookForTesting(std::function<void(std::size_t rowsWritten)> hook);

private:
    SQLiteStore(std::string path, std::shared_ptr<const NSManagedObjectModel> model, std::unique_ptr<SQLiteDatabase> database);

    // " WHERE ..." (or "") and its parameters.
    bool whereClause(const NSEntityDescription& entity, const std::optional<NSPredicate>& predicate, std::string* sql,
                     std::vector<Value>* parameters, NSError* error) const;
    bool orderClause(const NSEntityDescription& entity, const std::vector<NSSortDescriptor>& sortDescriptors,
                     std::string* sql, NSError* error) const;
    std::string columnList(const NSEntityDescription& entity) const;

    std::string path_;
    std::shared_ptr<const NSManagedObjectModel> model_;
    std::unique_ptr<SQLiteDatabase> database_;
};
