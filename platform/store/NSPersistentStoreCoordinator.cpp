/*
 * Guards the single store slot of a coordinator: a request is checked for type and configuration,
 * then for a store already present, and only then passed to SQLiteStore::open with the model. A
 * failed open leaves the slot empty, so another attempt can follow.
 */
#include "platform/store/NSPersistentStoreCoordinator.h"

#include "platform/store/SQLiteStore.h"

NSPersistentStoreCoordinator::NSPersistentStoreCoordinator(std::shared_ptr<const NSManagedObjectModel> model)
    : model_(std::move(model)) {}

// Defined here because destroying the unique_ptr needs the complete SQLiteStore, which the header
// only forward-declares.
NSPersistentStoreCoordinator::~NSPersistentStoreCoordinator() = default;

bool NSPersistentStoreCoordinator::addPersistentStore(std::string_view storeType, std::string_view configuration,
                                                      const std::string& path, const Dictionary& options, NSError* error) {
    if (storeType != NSSQLiteStoreType || !configuration.empty()) {
        if (error)
            *error = NSError::withDescription(NSCocoaErrorDomain, NSPersistentStoreInvalidTypeError,
                                              "Unsupported store type or configuration");
        return false;
    }
    if (store_) {
        if (error)
            *error = NSError::withDescription(NSCocoaErrorDomain, NSPersistentStoreOperationError,
                                              "The coordinator already has a store");
        return false;
    }
    // Both options must be YES; one alone opens the store with migration off.
    const bool migrate = options.get(NSMigratePersistentStoresAutomaticallyOption).boolValue() &&
                         options.get(NSInferMappingModelAutomaticallyOption).boolValue();
    store_ = SQLiteStore::open(path, model_, migrate, error);
    return store_ != nullptr;
}

std::string NSPersistentStoreCoordinator::persistentStorePath() const { return store_ ? store_->path() : std::string(); }
