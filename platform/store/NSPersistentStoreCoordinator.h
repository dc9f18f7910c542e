#pragma once

// Holds the model and the store file the contexts read and save through. At most one SQLite
// store; a coordinator whose store could not be added still serves contexts, which then hold
// only what is inserted in memory and cannot save.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/Value.h"
#include "platform/store/NSManagedObjectModel.h"

class SQLiteStore;

inline constexpr const char* NSSQLiteStoreType = "SQLite";
// Options of addPersistentStore: both YES allow migrating a file of an earlier model.
inline constexpr const char* NSMigratePersistentStoresAutomaticallyOption = "NSMigratePersistentStoresAutomaticallyOption";
inline constexpr const char* NSInferMappingModelAutomaticallyOption = "NSInferMappingModelAutomaticallyOption";

// Codes of NSCocoaErrorDomain for the object store (the platform's numbers).
inline constexpr std::int64_t NSFileReadCorruptFileError = 259;
inline constexpr std::int64_t NSPersistentStoreInvalidTypeError = 134000;
inline constexpr std::int64_t NSPersistentStoreIncompatibleSchemaError = 134020;
inline constexpr std::int64_t NSPersistentStoreSaveError = 134030;
// Any other failure of a fetch, a count or a save.
inline constexpr std::int64_t NSObjectStoreGenericError = 134060;
inline constexpr std::int64_t NSPersistentStoreOperationError = 134070;
inline constexpr std::int64_t NSPersistentStoreOpenError = 134080;
inline constexpr std::int64_t NSPersistentStoreIncompatibleVersionHashError = 134100;
inline constexpr std::int64_t NSMigrationError = 134110;
inline constexpr std::int64_t NSMigrationMissingMappingModelError = 134140;

class NSPersistentStoreCoordinator {
public:
    explicit NSPersistentStoreCoordinator(std::shared_ptr<const NSManagedObjectModel> model);
    ~NSPersistentStoreCoordinator();
    NSPersistentStoreCoordinator(const NSPersistentStoreCoordinator&) = delete;
    NSPersistentStoreCoordinator& operator=(const NSPersistentStoreCoordinator&) = delete;

    const std::shared_ptr<const NSManagedObjectModel>& managedObjectModel() const { return model_; }

    // Opens the SQLite store file at `path` (type NSSQLiteStoreType, no configuration):
    //   - no file: creates it, mode 0600, with the model's tables;
    //   - a file of this model's version: opens it (read-only when its mode has no write bit
    //     for the owner, so saves then fail);
    //   - a file of an earlier version, with both migration options YES: migrates it
    //     (LightweightMigration) on a copy, in one transaction, and puts the copy in its place
    //     only once that committed;
    //   - anything else (not a store, damaged, another model, a later version, a change that
    //     cannot be inferred): false and `error`, and the file is left exactly as it was.
    bool addPersistentStore(std::string_view storeType, std::string_view configuration, const std::string& path,
                            const Dictionary& options, NSError* error);
    bool hasPersistentStore() const { return store_ != nullptr; }
    // The store file's path; empty without a store.
    std::string persistentStorePath() const;

    // The store the contexts read and write through; nullptr without one.
    SQLiteStore* store() const { return store_.get(); }

private:
    std::shared_ptr<const NSManagedObjectModel> model_;
    std::unique_ptr<SQLiteStore> store_;
};

using NSPersistentStoreCoordinatorPtr = std::shared_ptr<NSPersistentStoreCoordinator>;
