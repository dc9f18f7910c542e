#pragma once

// The value of one key in one object, for the whole engine:
//   dictionary      the entry (absent when missing; a key holding null answers null)
//   array           a property of the list itself: count, firstObject, lastObject
//   object          its own key-value reading; an unknown key answers absent
//   anything else   absent
//
// The undefined-key guard: by default an object that does not know a key raises the
// platform's NSUnknownKeyException inside its reading, and the lookup swallows it. Once the
// guard is installed, an object is read through its declared property table instead, so an
// undeclared key answers absent without anything being raised. Other failures of a property
// reader always reach the caller.

#include <string>

#include "platform/foundation/Value.h"

class Object;

class MustacheKeyAccess {
public:
    MustacheKeyAccess() = delete;

    static Value valueForMustacheKey(const std::string& key, const Value& object);
    static Value valueForMustacheKey(const std::string& key, const Object& object);

    // Installs the guard for the rest of the process. On the main queue, where templates render.
    static void preventNSUndefinedKeyExceptionAttack();
    static bool isPreventingNSUndefinedKeyException();
};
