#pragma once

// Operations on records of the application's context: saving, deleting, the dictionary and
// JSON forms. Main thread only.
//
// The dictionary form of a record holds each attribute that has a value under its name, then
// "ManageObjectName" with the entity's name. The JSON form is an array of such dictionaries.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/NSManagedObject.h"

// Inserts the record into the context when it belongs to none, then commits.
bool Save(const NSManagedObjectPtr& record);
// Deletes the record from the context, then commits.
bool Delete(const NSManagedObjectPtr& record);
// Deletes each, then commits once.
bool DeleteObjects(const std::vector<NSManagedObjectPtr>& records);
// Deletes every record of the entity (fetched without their values) and commits.
bool deleteEntity(std::string_view entityName);

// False, after the information alert "Data has been changed or deleted by Sync.", when the
// record has been turned into a fault underneath; true otherwise.
bool isDataOK(const NSManagedObject& record);

Dictionary toDictionary(const NSManagedObject& record);
Array arrayFormManagedObjects(const std::vector<NSManagedObjectPtr>& records);
// The pretty-printed JSON form; std::nullopt when it cannot be written.
std::optional<std::string> toJSON(const std::vector<NSManagedObjectPtr>& records);

// A new record, in no context, of the entity named by "ManageObjectName", each attribute set
// from the entry of the same name when there is one that is not null. A value the attribute
// cannot take (a word for a number) is left out. nullptr for a missing or unknown entity.
NSManagedObjectPtr fromDictionary(const Dictionary& dictionary);
// Records made from a JSON array of dictionaries, inserted and committed together. Data that
// is not such an array gives no records and inserts nothing. When the commit fails the
// answer is empty and the records are taken out of the context again, so that no later save
// writes an import that was reported as failed.
std::vector<NSManagedObjectPtr> fromJSON(std::string_view data);
