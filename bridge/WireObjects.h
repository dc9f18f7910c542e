#pragma once

// How the wire model's lists of records show through key-value coding: as arrays of objects.
// Writing such a list takes only records of the list's class.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/Value.h"

namespace wire {

template <class T>
Array arrayOfObjects(const std::vector<std::shared_ptr<T>>& objects) {
    Array array;
    array.reserve(objects.size());
    for (const auto& object : objects) array.emplace_back(std::shared_ptr<Object>(object));
    return array;
}

template <class T>
std::vector<std::shared_ptr<T>> objectsOfArray(const Object& owner, const std::string& key, const Array& array) {
    std::vector<std::shared_ptr<T>> objects;
    objects.reserve(array.size());
    for (const auto& element : array) {
        auto object = element.asObjectOf<T>();
        if (!object) raiseInvalidPropertyValue(owner, key, "T@\"NSMutableArray\"", element);
        objects.push_back(std::move(object));
    }
    return objects;
}

}  // namespace wire

namespace wire {

// Sets one key of a reply on a record by key-value coding. JSON null counts as no value, so a
// number that is null fails as a missing one does. Any failure raises NSException
// "STVException" whose reason names the key and what holds it ("a column", "a table").
void setFromReply(Object& record, const std::string& key, const Value& value, const char* holder);

// Raises the "STVException" of a reply that cannot be read.
[[noreturn]] void raiseUnreadableReply(const std::string& detail);

// Sets every key of a reply's object on the record; raises as setFromReply, and when the
// element is not an object.
void setEveryKey(Object& record, const Value& element, const char* holder);

// The list under the key: none when the key is missing or null; raises when it is no list.
const Array& listOf(const Value& element, const char* key);

}  // namespace wire
