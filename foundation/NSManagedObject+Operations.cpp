/*
 * Changes records in the current context and ends each change with one commit, whose result is the
 * answer. Export turns records into dictionaries tagged with their entity name and then into JSON.
 * Import reads that tag to create a detached record, fills it, and inserts it only afterwards, so
 * a failed commit can be undone by deleting exactly the records made here.
 */
#include "foundation/NSManagedObject+Operations.h"

#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/NSManagedObjectContext+Operations.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/store/NSEntityDescription.h"

bool Save(const NSManagedObjectPtr& record) {
    // A null record skips the insertion, but the commit still runs.
    if (record && !record->managedObjectContext()) insertEntity(record);
    return commit();
}

bool Delete(const NSManagedObjectPtr& record) {
    if (auto context = currentContext()) context->deleteObject(record);
    return commit();
}

bool DeleteObjects(const std::vector<NSManagedObjectPtr>& records) {
    if (auto context = currentContext())
        for (const auto& record : records) context->deleteObject(record);
    return commit();
}

bool deleteEntity(std::string_view entityName) {
    auto context = currentContext();
    // Without a context there is nothing to fetch; commit() supplies the answer, as it does in
    // Delete and DeleteObjects.
    if (!context) return commit();
    NSFetchRequest request{std::string(entityName)};
    // The records are only going to be deleted, so loading their attribute values would be wasted
    // work.
    request.setIncludesPropertyValues(false);
    std::vector<NSManagedObjectPtr> records;
    for (const auto& value : executeWithErrorHandling(*context, std::move(request)))
        if (auto record = value.asObjectOf<NSManagedObject>()) records.push_back(std::move(record));
    return DeleteObjects(records);
}

bool isDataOK(const NSManagedObject& record) {
    if (!record.isFault()) return true;
    MessageHelper::ShowMessage(LocalizedStrings::DataHasChanged(), false);
    return false;
}

Dictionary toDictionary(const NSManagedObject& record) {
    Dictionary dictionary = record.attributeValues();
    dictionary.set("ManageObjectName", Value(record.entity().name()));
    return dictionary;
}

Array arrayFormManagedObjects(const std::vector<NSManagedObjectPtr>& records) {
    Array array;
    // Null entries are skipped, so the array can be shorter than the input and positions need not
    // match.
    for (const auto& record : records)
        if (record) array.emplace_back(toDictionary(*record));
    return array;
}

std::optional<std::string> toJSON(const std::vector<NSManagedObjectPtr>& records) {
    std::string errorText;
    auto json = Value(arrayFormManagedObjects(records)).toJSON(true, &errorText);
    if (!json) logLine("Stelvane error: " + errorText);
    return json;
}

NSManagedObjectPtr fromDictionary(const Dictionary& dictionary) {
    auto record = addEntity(dictionary.get("ManageObjectName").stringValue());
    if (!record) return nullptr;
    const auto& attributes = record->entity().attributes();
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        // Driven by the entity's attributes, not by the dictionary, so entries that name no
        // attribute are ignored.
        const Value* value = dictionary.find(attributes[i].name());
        if (!value || value->isNull()) continue;
        // coerce serves only as a test here; the original value is what is handed to the setter.
        if (attributes[i].coerce(*value)) record->setAttributeValue(i, *value);
    }
    return record;
}

std::vector<NSManagedObjectPtr> fromJSON(std::string_view data) {
    const Value parsed = Value::fromJSON(data);
    if (!parsed.isArray()) return {};
    // Checked in full before a record is made: one stray element, as in [{...}, 5], rejects the
    // whole import.
    for (const auto& element : parsed.asArray())
        if (!element.isDictionary()) return {};
    std::vector<NSManagedObjectPtr> records;
    for (const auto& element : parsed.asArray()) {
        auto record = fromDictionary(element.asDictionary());
        // An element with a missing or unknown entity is passed over and the rest are still
        // imported, so fewer records than elements may come back.
        if (!record) continue;
        insertEntity(record);
        records.push_back(std::move(record));
    }
    if (!commit()) {
        // The records are still in the context after a failed commit, and a later successful one
        // would write them.
        if (auto context = currentContext())
            for (const auto& record : records) context->deleteObject(record);
        return {};
    }
    return records;
}
