#pragma once

// Stateless helpers on records with declared properties (PropertyTable.h).

#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class Util {
public:
    // Prepares a new record for its form: every string property its own class declares is set
    // to "", every number-object property (T@"NSNumber") that has no value to 0; the others are
    // left alone. Values go through the setters; read-only properties are skipped.
    static void initObjectWithEmptyString(Object& object);
    // Property name -> value of every property declared by the object's class and its direct
    // superclass, except "uid", whose current value is a string.
    static Dictionary ObjectToDictionary(const Object& object);
    // For each key of the dictionary: a property whose current value is a string takes the
    // dictionary's value; one whose current value is a number takes the value as a number (a
    // text read by a decimal number formatter, nil when it is not a number). Keys naming no
    // property, or a property whose value is of another kind or nil, are skipped.
    static void DictionaryToObject(const Value& dictionary, Object& object);
    // The name of the object's class.
    static std::string GetClassName(const Object& object);
};
