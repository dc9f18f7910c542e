#pragma once

// Stateless helpers: records with declared properties (PropertyTable.h), joined texts, rounding.

#include <initializer_list>
#include <optional>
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

    // The strings concatenated in order, up to the first nil (the end of the platform's
    // nil-terminated list): "" when the first is nil.
    static std::string append(std::initializer_list<std::optional<std::string>> strings);
    // The value written by a number formatter of the current locale with at most `fraction`
    // digits after the point, cut toward zero, and read back (1.239f with 2 gives 1.23f).
    static float Round(float value, unsigned long fraction);
};
