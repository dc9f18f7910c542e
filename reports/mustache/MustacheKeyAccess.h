#pragma once

// The value of one key in one object, for the whole engine:
//   dictionary, keyed container   the entry, as the container answers it (a dictionary:
//                                 absent when missing, null for a key holding null)
//   array                         a property of the list itself: count, firstObject, lastObject
//   object                        its own valueForKey; an unknown key answers absent
//   anything else                 absent
//
// The undefined-key guard: without it, an object that does not know a key raises the
// platform's NSUnknownKeyException inside its reading and the lookup swallows it. Once the guard
// is installed, the root's undefined-key reading is replaced by
// MustacheKeyAccessValueForUndefinedKey_NSObject, which answers absent, raising nothing, for an
// object in the current thread's guarded-object set (the objects the engine is reading on that
// thread) and raises as before for any other. Every object keeps its own valueForKey either way,
// and failures other than an unknown key always reach the caller.

#include <string>

#include "platform/foundation/Value.h"

class Object;

class MustacheKeyAccess {
public:
    MustacheKeyAccess() = delete;

    static Value valueForMustacheKey(const std::string& key, const Value& object);
    static Value valueForMustacheKey(const std::string& key, const Object& object);

    // Lists (and the platform's sets, had it any): their own key-value reading would map a key
    // over their elements, so the engine reads the collection's own properties instead.
    static bool objectIsFoundationCollectionWhoseImplementationOfValueForKeyReturnsAnotherCollection(const Value& object);

    // Installs the guard for the rest of the process, once, from any thread.
    static void preventNSUndefinedKeyExceptionAttack();
    static bool isPreventingNSUndefinedKeyException();

    // The current thread's guarded-object set, by identity. An object started twice (a lookup
    // inside its own reading) stays guarded until it is stopped twice.
    static void startPreventingNSUndefinedKeyExceptionFromObject(const Object& object);
    static void stopPreventingNSUndefinedKeyExceptionFromObject(const Object& object);

    // The replacement undefined-key reading: absent for a guarded object of this thread,
    // otherwise the reading it replaced. Stored records (NSManagedObject) have no undefined-key
    // reading of their own, so this one serves them too.
    static Value MustacheKeyAccessValueForUndefinedKey_NSObject(const Object& object, const std::string& key);

private:
    // Turns the guard on and installs the replacement reading; run once, by
    // preventNSUndefinedKeyExceptionAttack (a second run would install it over itself).
    static void setupNSUndefinedKeyExceptionPrevention();
};
