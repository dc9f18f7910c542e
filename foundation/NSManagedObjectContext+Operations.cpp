/*
 * Runs fetches, counts, inserts, deletes and saves against the one context and model that the
 * application delegate holds. The named fetches copy a template out of the model, adjust the copy
 * and pass it to the shared execute or count helper, which turns an error into a log line and an
 * empty answer; countOrRaise is the path that raises instead. A record from addEntity reaches the
 * context through insertEntity, and changes stay pending until commit or are dropped by rollback.
 */
#include "foundation/NSManagedObjectContext+Operations.h"

#include "foundation/MessageHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/store/NSPersistentStoreCoordinator.h"

namespace {

void logError(const NSError& error) { logLine("Stelvane error: " + error.debugDescription()); }

}  // namespace

// Asked of the delegate on every call and not kept here. The result can be null, so callers test
// it before use.
NSManagedObjectContextPtr currentContext() { return QuorAppDelegate::ApplicationDelegate()->managedObjectContext(); }

std::shared_ptr<const NSManagedObjectModel> currentModel() { return QuorAppDelegate::ApplicationDelegate()->managedObjectModel(); }

// The request is taken by value, so the batch size set here doesn't alter the caller's own
// request.
Array executeWithErrorHandling(NSManagedObjectContext& context, NSFetchRequest request) {
    request.setFetchBatchSize(20);
    NSError error;
    auto results = context.executeFetchRequest(request, &error);
    if (!results) {
        logError(error);
        return {};
    }
    return std::move(*results);
}

// A result of 0 can mean no matches or a failed count; only the log tells them apart. Use
// countOrRaise where the difference matters.
std::size_t countWithErrorHandling(NSManagedObjectContext& context, const NSFetchRequest& request) {
    NSError error;
    auto count = context.countForFetchRequest(request, &error);
    if (!count) {
        logError(error);
        return 0;
    }
    return *count;
}

std::optional<NSFetchRequest> getFetchRequest(std::string_view name) {
    auto model = currentModel();
    return model ? model->fetchRequestTemplateForName(name) : std::nullopt;
}

std::optional<NSFetchRequest> getFetchRequest(std::string_view name, const Dictionary& substitutionVariables) {
    auto model = currentModel();
    return model ? model->fetchRequestFromTemplateWithName(name, substitutionVariables) : std::nullopt;
}

Array executchFetchRequest(std::string_view name) { return executchFetchRequest(name, std::nullopt, {}, 0); }

Array executchFetchRequest(std::string_view name, const Dictionary& substitutionVariables) {
    return executchFetchRequest(name, substitutionVariables, {}, 0);
}

Array executchFetchRequest(std::string_view name, const std::optional<Dictionary>& substitutionVariables,
                           const std::vector<NSSortDescriptor>& sortDescriptors, std::size_t fetchLimit) {
    // No dictionary and an empty dictionary are different cases: std::nullopt looks up the plain
    // template, while a given dictionary, even an empty one, goes through substitution.
    auto request = substitutionVariables ? getFetchRequest(name, *substitutionVariables) : getFetchRequest(name);
    auto context = currentContext();
    if (!request || !context) {
        logError(NSError::withDescription(NSCocoaErrorDomain, NSObjectStoreGenericError,
                                          "The model has no fetch request named \"" + std::string(name) + "\""));
        return {};
    }
    if (!sortDescriptors.empty()) request->setSortDescriptors(sortDescriptors);
    // A limit of 0 leaves the template's own limit in force, just as an empty descriptor list
    // leaves its own sort order.
    if (fetchLimit) request->setFetchLimit(fetchLimit);
    return executeWithErrorHandling(*context, std::move(*request));
}

std::size_t countFetchRequest(std::string_view name) {
    auto request = getFetchRequest(name);
    auto context = currentContext();
    // Unlike executchFetchRequest, a missing template gives 0 here without a log line.
    return request && context ? countWithErrorHandling(*context, *request) : 0;
}

std::size_t countFetchRequest(std::string_view name, const Dictionary& substitutionVariables) {
    auto request = getFetchRequest(name, substitutionVariables);
    auto context = currentContext();
    return request && context ? countWithErrorHandling(*context, *request) : 0;
}

Array getDistinctValues(std::string_view attribute, std::string_view entity) {
    auto context = currentContext();
    if (!context) return {};
    NSFetchRequest request{std::string(entity)};
    // Distinct results work on fetched property values, not on whole records, so the request asks
    // for dictionaries.
    request.setResultType(NSFetchRequestResultType::Dictionary);
    request.setPropertiesToFetch({std::string(attribute)});
    request.setReturnsDistinctResults(true);
    return executeWithErrorHandling(*context, std::move(request));
}

NSManagedObjectPtr addEntity(std::string_view entityName) {
    auto model = currentModel();
    auto entity = model ? model->entityNamed(entityName) : nullptr;
    return entity ? entity->instantiate() : nullptr;
}

void insertEntity(const NSManagedObjectPtr& record) {
    if (auto context = currentContext()) context->insertObject(record);
}

void rollback() { QuorAppDelegate::ApplicationDelegate()->rollbackContext(); }

bool commit() { return QuorAppDelegate::ApplicationDelegate()->saveContext(); }

std::int64_t countOrRaise(const NSFetchRequest& request) {
    auto context = currentContext();
    if (!context) return 0;
    NSError error;
    auto count = context->countForFetchRequest(request, &error);
    // A failed count goes up to the caller as an exception; value_or covers the case where
    // throwIfError returns.
    if (!count) MessageHelper::throwIfError(error);
    return std::int64_t(count.value_or(0));
}

bool deleteAndCommit(const NSManagedObjectPtr& record) {
    if (!record) return false;
    if (auto context = currentContext()) context->deleteObject(record);
    // The save isn't limited to this record: other changes pending in the context are written with
    // the deletion.
    return commit();
}
