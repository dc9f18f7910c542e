#pragma once

// How the wire model's lists of records show through key-value coding: as arrays of objects.
// Writing such a list takes only records of the list's class.

#include <cstdint>
#include <memory>
#include <optional>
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

// The largest count (an Order, a Length) a reply may give: the screens add to it, compare it
// and show it as a double, all exactly up to here.
inline constexpr std::uint64_t largestCount = std::uint64_t(1) << 53;
// The largest page number or page count: the pagers count pages in an int.
inline constexpr std::uint64_t largestPage = 2147483647;

// A count read from a reply: a number of no sign, past `largest` read as `largest`; none for
// a negative number or anything but a number.
std::optional<std::uint64_t> countFromReply(const Value& value, std::uint64_t largest = largestCount);

// Sets one key of a reply on a record by key-value coding. JSON null counts as no value, so a
// number that is null fails as a missing one does. A count takes a number of no sign (up to
// `largest`, as countFromReply reads it), a BOOL a number or true or false: text is no number
// here. Any failure raises NSException "STVException" whose reason names the key and what holds
// it ("a column", "a table").
void setFromReply(Object& record, const std::string& key, const Value& value, const char* holder,
                  std::uint64_t largest = largestCount);

// Raises the "STVException" of a reply that cannot be read.
[[noreturn]] void raiseUnreadableReply(const std::string& detail);

// Sets every key of a reply's object on the record; raises as setFromReply, and when the
// element is not an object.
void setEveryKey(Object& record, const Value& element, const char* holder);

// The list under the key: none when the key is missing or null; raises when it is no list.
const Array& listOf(const Value& element, const char* key);

}  // namespace wire
