#pragma once

// Operations on the application's one object-store context (the application delegate's
// managedObjectContext). Main thread only. Errors of fetches and counts are logged and give
// an empty result or 0.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/Value.h"
#include "platform/store/NSFetchRequest.h"
#include "platform/store/NSManagedObject.h"
#include "platform/store/NSManagedObjectContext.h"
#include "platform/store/NSManagedObjectModel.h"

NSManagedObjectContextPtr currentContext();
std::shared_ptr<const NSManagedObjectModel> currentModel();

// Executes the request with a batch size of 20 (records come back as faults, loaded 20 at a
// time as they are read); an error is logged and gives an empty array.
Array executeWithErrorHandling(NSManagedObjectContext& context, NSFetchRequest request);
// The request's count; an error is logged and gives 0.
std::size_t countWithErrorHandling(NSManagedObjectContext& context, const NSFetchRequest& request);

// A copy of the model's fetch request template of that name (with its variables replaced);
// std::nullopt when the model has none.
std::optional<NSFetchRequest> getFetchRequest(std::string_view name);
std::optional<NSFetchRequest> getFetchRequest(std::string_view name, const Dictionary& substitutionVariables);

// The template executed through executeWithErrorHandling; a missing template gives an empty
// array. The long form sorts when descriptors are given and limits when the limit is not 0.
Array executchFetchRequest(std::string_view name);
Array executchFetchRequest(std::string_view name, const Dictionary& substitutionVariables);
Array executchFetchRequest(std::string_view name, const std::optional<Dictionary>& substitutionVariables,
                           const std::vector<NSSortDescriptor>& sortDescriptors, std::size_t fetchLimit);
std::size_t countFetchRequest(std::string_view name);
std::size_t countFetchRequest(std::string_view name, const Dictionary& substitutionVariables);

// The distinct values of one attribute over the saved records of an entity, as dictionaries
// of that one attribute (a record whose value is nil gives an empty one), in the store's order.
Array getDistinctValues(std::string_view attribute, std::string_view entity);

// A new record of the entity in no context (nullptr for an entity the model lacks).
NSManagedObjectPtr addEntity(std::string_view entityName);
void insertEntity(const NSManagedObjectPtr& record);
// Discards the context's unsaved changes.
void rollback();
// The application delegate's saveContext.
bool commit();

// The request's count, unsaved inserts included (0 without a context); an error raises
// "STVException" with its description.
std::int64_t countOrRaise(const NSFetchRequest& request);
// Deletes the record from the context and saves; false for no record or a failed save.
bool deleteAndCommit(const NSManagedObjectPtr& record);

// The records a request finds, as objects of their class, after dropping every unsaved change
// (the list screens reload this way); an error is logged and gives an empty list.
template <class T>
std::vector<std::shared_ptr<T>> reloadRecords(const NSFetchRequest& request) {
    rollback();
    auto context = currentContext();
    if (!context) return {};
    NSError error;
    auto results = context->executeFetchRequest(request, &error);
    if (!results) {
        logLine("Stelvane error: " + error.debugDescription());
        return {};
    }
    std::vector<std::shared_ptr<T>> records;
    for (const auto& value : *results)
        if (auto record = value.template asObjectOf<T>()) records.push_back(std::move(record));
    return records;
}

// A new record of the entity, numbered one past what `count` answers. When counting fails the
// record is taken out again before the error goes up: no record without an id is left behind
// for a later save to write.
template <class T>
std::shared_ptr<T> insertNumberedRecord(std::string_view entityName, const std::function<std::int64_t()>& count) {
    auto context = currentContext();
    if (!context) return nullptr;
    auto record = std::dynamic_pointer_cast<T>(context->insertNewObjectForEntityForName(std::string(entityName)));
    if (!record) return nullptr;
    try {
        record->setId(count() + 1);
    } catch (...) {
        context->deleteObject(record);
        throw;
    }
    return record;
}
