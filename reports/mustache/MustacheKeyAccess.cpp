/*
 * Reads one key from a value by trying dictionary, list and object in turn. An object is marked
 * for the current thread while it is read, and an unknown key is handled in one of two ways: with
 * the guard installed, the replacement reader answers absent for marked objects; without it, the
 * raised exception is caught here. The installed flag and the replaced reader are shared by the
 * process through atomics, while the marks belong to one thread and need no lock.
 */
#include "reports/mustache/MustacheKeyAccess.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/foundation/KeyedContainer.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/Object.h"

namespace {

// Read by lookups on any thread; turned on once and never off.
std::atomic<bool> guardInstalled{false};
std::once_flag guardInstallation;
// What the replacement falls back on; the root's own reading until the installation stores it.
std::atomic<Object::UndefinedKeyReader> replacedReader{nullptr};

// This thread's guarded objects, with how many lookups hold each; gone with the thread.
std::unordered_map<const Object*, unsigned>& guardedObjects() {
    thread_local std::unordered_map<const Object*, unsigned> objects;
    return objects;
}

// Keeps the object guarded while it is read, also when the reading throws.
class GuardedReading {
public:
    // The flag is sampled once and remembered through object_. If another thread installs the
    // guard during the reading, the destructor still undoes just what this constructor did.
    explicit GuardedReading(const Object& object) : object_(guardInstalled.load(std::memory_order_acquire) ? &object : nullptr) {
        if (object_) MustacheKeyAccess::startPreventingNSUndefinedKeyExceptionFromObject(*object_);
    }
    ~GuardedReading() {
        if (object_) MustacheKeyAccess::stopPreventingNSUndefinedKeyExceptionFromObject(*object_);
    }
    GuardedReading(const GuardedReading&) = delete;
    GuardedReading& operator=(const GuardedReading&) = delete;

private:
    const Object* object_;
};

// Any other key is absent, and so are the first and last item of an empty list, while its count is
// 0.
Value collectionProperty(const std::string& key, const Array& items) {
    if (key == "count") return Value(static_cast<unsigned long long>(items.size()));
    if (key == "firstObject") return items.empty() ? Value() : items.front();
    if (key == "lastObject") return items.empty() ? Value() : items.back();
    return Value();
}

}  // namespace

Value MustacheKeyAccess::valueForMustacheKey(const std::string& key, const Object& object) {
    // Containers answer their own entries, with no guard and nothing to swallow.
    if (auto* container = dynamic_cast<const KeyedContainer*>(&object)) return container->objectForKeyedSubscript(key);
    GuardedReading reading(object);
    try {
        return object.valueForKey(key);
    } catch (const NSException& exception) {
        // Matched by name, so other exceptions from the object's own code are rethrown unchanged.
        if (exception.name() == NSUndefinedKeyException) return Value();
        throw;
    }
}

Value MustacheKeyAccess::valueForMustacheKey(const std::string& key, const Value& object) {
    if (object.isDictionary()) return object.asDictionary().get(key);
    if (objectIsFoundationCollectionWhoseImplementationOfValueForKeyReturnsAnotherCollection(object))
        return collectionProperty(key, object.asArray());
    if (object.isObject()) return valueForMustacheKey(key, *object.asObject());
    return Value();
}

bool MustacheKeyAccess::objectIsFoundationCollectionWhoseImplementationOfValueForKeyReturnsAnotherCollection(
    const Value& object) {
    return object.isArray();
}

void MustacheKeyAccess::preventNSUndefinedKeyExceptionAttack() {
    // Threads that arrive during the installation wait for it, so the guard is on when this
    // returns.
    std::call_once(guardInstallation, &setupNSUndefinedKeyExceptionPrevention);
}

void MustacheKeyAccess::setupNSUndefinedKeyExceptionPrevention() {
    replacedReader.store(Object::exchangeUndefinedKeyReader(&MustacheKeyAccessValueForUndefinedKey_NSObject),
                         std::memory_order_release);
    // Set last: a thread that sees the flag also sees the replacement reader and the stored one it
    // falls back on.
    guardInstalled.store(true, std::memory_order_release);
}

bool MustacheKeyAccess::isPreventingNSUndefinedKeyException() { return guardInstalled.load(std::memory_order_acquire); }

void MustacheKeyAccess::startPreventingNSUndefinedKeyExceptionFromObject(const Object& object) {
    // A new entry starts at zero. With a nested lookup of the same object the count goes 1, 2, 1,
    // 0, and the guard ends at the last step.
    ++guardedObjects()[&object];
}

void MustacheKeyAccess::stopPreventingNSUndefinedKeyExceptionFromObject(const Object& object) {
    auto& objects = guardedObjects();
    auto found = objects.find(&object);
    // The entry goes at zero because objects are known by address, and a stale one could match a
    // later object placed there. Stopping an object that was not started does nothing.
    if (found != objects.end() && --found->second == 0) objects.erase(found);
}

Value MustacheKeyAccess::MustacheKeyAccessValueForUndefinedKey_NSObject(const Object& object, const std::string& key) {
    if (guardedObjects().count(&object)) return Value();
    const Object::UndefinedKeyReader replaced = replacedReader.load(std::memory_order_acquire);
    // The stored reader can still be null if another thread gets here between the exchange and the
    // store; the root's raising reading then stands in.
    return (replaced ? replaced : &Object::raiseForUndefinedKey)(object, key);
}
