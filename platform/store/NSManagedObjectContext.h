#pragma once

// The one place records are fetched, changed and saved: a main-thread context over a
// coordinator. It keeps the records it has handed out (one object per row), and the records
// inserted, edited and deleted since the last save.
//
// Fetches and counts of records see the unsaved changes: inserted records that match are
// included, deleted ones left out, edited ones judged by their current values. Dictionary
// results read the saved state only.
//
// save() writes every change in one transaction; when it fails nothing is written and every
// change stays in the context. rollback() drops inserted records (they leave the context),
// restores edited ones and undeletes deleted ones.
//
// Used on the main thread only, like the records it holds.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/store/NSFetchRequest.h"
#include "platform/store/NSManagedObject.h"
#include "platform/store/NSPersistentStoreCoordinator.h"

struct StoreRow;

struct FaultBatch {
    const NSEntityDescription* entity = nullptr;
    std::vector<std::int64_t> rowids;
    std::size_t size = 0;
};

class NSManagedObjectContext : public std::enable_shared_from_this<NSManagedObjectContext> {
public:
    NSManagedObjectContext() = default;
    ~NSManagedObjectContext();
    NSManagedObjectContext(const NSManagedObjectContext&) = delete;
    NSManagedObjectContext& operator=(const NSManagedObjectContext&) = delete;

    const NSPersistentStoreCoordinatorPtr& persistentStoreCoordinator() const { return coordinator_; }
    void setPersistentStoreCoordinator(NSPersistentStoreCoordinatorPtr coordinator) { coordinator_ = std::move(coordinator); }

    // A new record of the named entity, inserted; nullptr for an entity the model lacks.
    NSManagedObjectPtr insertNewObjectForEntityForName(std::string_view entityName);
    // Inserts a record that belongs to no context. A record of another context raises
    // NSInvalidArgumentException; one already here is left as it is.
    void insertObject(const NSManagedObjectPtr& object);
    // An inserted record simply leaves the context; a saved one is marked deleted until the
    // next save or roll-back. Records of no or another context are ignored.
    void deleteObject(const NSManagedObjectPtr& object);

    bool hasChanges() const { return !inserted_.empty() || !updated_.empty() || !deleted_.empty(); }
    const std::vector<NSManagedObjectPtr>& insertedObjects() const { return inserted_; }
    const std::vector<NSManagedObjectPtr>& updatedObjects() const { return updated_; }
    const std::vector<NSManagedObjectPtr>& deletedObjects() const { return deleted_; }
    // Every record of the context that is still held somewhere.
    std::vector<NSManagedObjectPtr> registeredObjects() const;

    // Records (as object values) or dictionaries, as the request asks. std::nullopt and
    // `error` for an unknown entity or key, a template variable left unset, or a store error.
    std::optional<Array> executeFetchRequest(const NSFetchRequest& request, NSError* error);
    std::optional<std::size_t> countForFetchRequest(const NSFetchRequest& request, NSError* error);

    bool save(NSError* error);
    void rollback();
    // Turns a saved record back into a fault, dropping its unsaved edits (mergeChanges NO);
    // with mergeChanges YES a record with edits keeps them.
    void refreshObject(const NSManagedObjectPtr& object, bool mergeChanges);

private:
    friend class NSManagedObject;

    struct Key {
        const NSEntityDescription* entity;
        std::int64_t rowid;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<const void*>()(key.entity) ^ (std::hash<std::int64_t>()(key.rowid) * 31);
        }
    };

    void objectDidChange(NSManagedObject& object);
    void fulfillFault(const NSManagedObject& object);
    NSManagedObjectPtr registeredObject(const NSEntityDescription& entity, std::int64_t rowid) const;
    void registerObject(const NSManagedObjectPtr& object);
    NSManagedObjectPtr objectForRow(const std::shared_ptr<const NSEntityDescription>& entity, StoreRow& row,
                                    const std::shared_ptr<const FaultBatch>& batch, std::size_t position);
    bool hasChangesFor(const NSEntityDescription& entity) const;
    // The request's entity and its predicate made ready for matching; false and `error` when
    // they cannot be used.
    bool prepare(const NSFetchRequest& request, std::shared_ptr<const NSEntityDescription>* entity,
                 std::optional<NSPredicate>* predicate, std::optional<std::size_t>* keyIndex, NSError* error) const;
    static bool matches(const std::optional<NSPredicate>& predicate, std::optional<std::size_t> keyIndex,
                        const std::vector<Value>& values);

    NSPersistentStoreCoordinatorPtr coordinator_;
    std::unordered_map<Key, std::weak_ptr<NSManagedObject>, KeyHash> registered_;
    std::size_t pruneThreshold_ = 64;
    std::vector<NSManagedObjectPtr> inserted_;
    std::vector<NSManagedObjectPtr> updated_;
    std::vector<NSManagedObjectPtr> deleted_;
};

using NSManagedObjectContextPtr = std::shared_ptr<NSManagedObjectContext>;
