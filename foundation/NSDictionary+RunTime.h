#pragma once

// Records copied to and from dictionaries by their declared properties (PropertyTable.h).
// The mapping is by exact name: a dictionary key, a JSON key and a property name are the
// same text, case included. Only the properties a class declares itself are mapped.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/Value.h"

// The type name of a type text: "id" for T@, the class name for T@"Name" (any protocol list
// kept), the code itself for any other (q, Q, B, @? for a block), "" for no type text.
std::string propertyTypeName(std::string_view typeText);

// Property name -> type name of the class's own properties; std::nullopt for no class.
std::optional<Dictionary> propertiesOfClass(const PropertyTable* cls);

// Property name -> value of every own-class property of the object whose value is not nil.
// Values are not converted: a nested record stays an object, a number stays a number.
Dictionary dictionaryFromClass(const Object& object);

// Fills `object` from a dictionary, key by key in the dictionary's order:
//   - a key the object has no getter of that exact name for is skipped;
//   - a key that `cls` itself declares as a number object (T@"NSNumber") takes a number as it
//     is, a text read by a decimal number formatter of the current locale (nil when it is not
//     a number), and 0 for anything else (null included); a number a stored record's
//     attribute cannot keep (beyond a 64-bit integer) becomes nil, as text that is no number;
//   - any other key is set by key-value coding as it is (numbers unboxed for scalars).
// A value the property cannot take raises, as key-value coding does. Nil (or anything that is
// not a dictionary) leaves the object as it was. Answers the object.
Object& classFromDictionary(const Value& dictionary, const PropertyTable& cls, Object& object);
// The same with the object's own class.
Object& classFromDictionary(const Value& dictionary, Object& object);

// A new instance of the class filled from the dictionary; nullptr when the class is Nil or
// cannot be made without arguments.
template <class T>
std::shared_ptr<T> classFromDictionary(const Value& dictionary, const Class<T>& cls) {
    std::shared_ptr<T> object = cls.create();
    if (!object) return nullptr;
    const PropertyTable* table = cls.properties();
    classFromDictionary(dictionary, table ? *table : object->properties(), *object);
    return object;
}

// The number a decimal number formatter of the current locale reads from the whole text
// ("1433" gives 1433, "12.5" gives 12.5); Nil when the text is not a number.
Value numberFromDecimalText(std::string_view text);
