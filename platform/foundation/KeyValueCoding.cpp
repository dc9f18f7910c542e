/*
 * Reads and writes values by name, for a single key or a dotted path. Object's methods look a key
 * up in the object's property table and hand a miss to the undefined-key methods, while the free
 * functions switch on the type of a Value and pass objects on to those methods. Paths recurse
 * between the two sets: the first key is resolved, then the rest is applied to what it gave.
 * Collections met on the way are values, so a path write stores the changed one back into its
 * holder as the recursion unwinds.
 */
#include "platform/foundation/KeyValueCoding.h"

#include <atomic>
#include <cstdio>

#include "platform/foundation/NSException.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

namespace {

std::string printed(const std::string& className, const void* address) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return "<" + className + " " + text + ">";
}

std::string className(const Value& value) {
    // An object names its own class; other types go through a lookup that may give a null pointer,
    // which a std::string must not be built from.
    if (value.isObject()) return value.asObject()->className();
    const char* name = foundationClassName(value.type());
    return name ? name : "nil";
}

[[noreturn]] void raiseUndefinedKey(const std::string& name, const void* address, const std::string& key, bool writing,
                                    Value target = Value()) {
    Dictionary userInfo{{"NSUnknownUserInfoKey", Value(key)}};
    if (!target.isNil()) userInfo.set("NSTargetObjectUserInfoKey", std::move(target));
    NSException::raise(NSUndefinedKeyException,
                       "[" + printed(name, address) + (writing ? " setValue:forUndefinedKey:]" : " valueForUndefinedKey:]") +
                           ": this class is not key value coding-compliant for the key " + key + ".",
                       std::move(userInfo));
}

Value selfAsValue(const Object& object) {
    // The object goes into the failure's user info only when it is shared (it usually is).
    return Value(std::const_pointer_cast<Object>(object.weak_from_this().lock()));
}

// Splits "a.b.c" into "a" and "b.c"; no dot leaves `rest` empty and answers false.
bool splitFirst(const std::string& path, std::string& first, std::string& rest) {
    // Only the first dot counts, so "a..b" gives "a" and ".b", and "a." gives "a" with an empty
    // rest but still answers true; the empty part is then looked up as a key of its own.
    const auto dot = path.find('.');
    if (dot == std::string::npos) return false;
    first = path.substr(0, dot);
    rest = path.substr(dot + 1);
    return true;
}

}  // namespace

// ----- Object -----

Value Object::valueForKey(const std::string& key) const {
    const PropertyTable& table = properties();
    const Property* property = table.find(key);
    // A property found by name but without a reader does not end the search: the key is tried
    // again as the name of a getter before it counts as undefined.
    if (!property || !property->read) property = table.findByGetter(key);
    if (property && property->read) return property->read(*this);
    return valueForUndefinedKey(key);
}

void Object::setValueForKey(const std::string& key, const Value& value) {
    const PropertyTable& table = properties();
    const Property* property = table.find(key);
    // With no writable property of that name, the key is turned into a setter's name: "title"
    // becomes "setTitle:". Index 3 is the key's first character, and only a to z is raised, so
    // "_id" becomes "set_id:".
    if ((!property || !property->write) && !key.empty()) {
        std::string setter = "set" + key + ":";
        if (setter[3] >= 'a' && setter[3] <= 'z') setter[3] = char(setter[3] - 'a' + 'A');
        property = table.findBySetter(setter);
    }
    if (!property || !property->write) {
        setValueForUndefinedKey(key, value);
        return;
    }
    // A scalar has no way to hold nil, so its writer is not called; setNilValueForKey decides, and
    // the one here raises NSInvalidArgumentException.
    if (value.isNil() && property->scalar) {
        setNilValueForKey(key);
        return;
    }
    property->write(*this, value);
}

namespace {

// One reader serves every object in the process. It starts as the raising one and is never null,
// so valueForUndefinedKey can call it unchecked.
std::atomic<Object::UndefinedKeyReader> undefinedKeyReader{&Object::raiseForUndefinedKey};

}  // namespace

Value Object::raiseForUndefinedKey(const Object& object, const std::string& key) {
    raiseUndefinedKey(object.className(), &object, key, false, selfAsValue(object));
}

// Answers the reader that was in place, so a caller can put it back later; passing null restores
// the raising default.
Object::UndefinedKeyReader Object::exchangeUndefinedKeyReader(UndefinedKeyReader reader) {
    return undefinedKeyReader.exchange(reader ? reader : &Object::raiseForUndefinedKey);
}

Value Object::valueForUndefinedKey(const std::string& key) const {
    return undefinedKeyReader.load(std::memory_order_acquire)(*this, key);
}

void Object::setValueForUndefinedKey(const std::string& key, const Value&) {
    raiseUndefinedKey(className(), this, key, true, selfAsValue(*this));
}

void Object::setNilValueForKey(const std::string& key) {
    NSException::raise(NSInvalidArgumentException, "[" + printed(className(), this) +
                                                        " setNilValueForKey]: could not set nil as the value for the key " +
                                                        key + ".");
}

Value Object::valueForKeyPath(const std::string& keyPath) const {
    std::string first, rest;
    if (!splitFirst(keyPath, first, rest)) return valueForKey(keyPath);
    return ::valueForKeyPath(valueForKey(first), rest);
}

void Object::setValueForKeyPath(const std::string& keyPath, const Value& value) {
    std::string first, rest;
    if (!splitFirst(keyPath, first, rest)) {
        setValueForKey(keyPath, value);
        return;
    }
    // A nil on the way ends the write silently: no holder is created for the missing step.
    Value child = valueForKey(first);
    if (child.isNil()) return;
    ::setValueForKeyPath(child, rest, value);
    // Objects are shared and already changed; collections are values and go back in.
    if (child.isDictionary() || child.isArray()) setValueForKey(first, child);
}

// ----- Any value -----

Value valueForKey(const Value& target, const std::string& key) {
    switch (target.type()) {
    case Value::Type::Nil: return Value();
    case Value::Type::Dictionary: return target.asDictionary().get(key);
    case Value::Type::Object: return target.asObject()->valueForKey(key);
    case Value::Type::Array: {
        Array mapped;
        mapped.reserve(target.asArray().size());
        for (const Value& item : target.asArray()) {
            Value v = valueForKey(item, key);
            // A nil result keeps its place as Null, so element i of the answer still belongs to
            // element i of the array.
            mapped.push_back(v.isNil() ? Value::null() : std::move(v));
        }
        return Value(std::move(mapped));
    }
    // The address printed is that of the Value itself, and the user info carries the key but no
    // target object.
    default: raiseUndefinedKey(className(target), &target, key, false);
    }
}

void setValueForKey(Value& target, const std::string& key, const Value& value) {
    switch (target.type()) {
    case Value::Type::Nil: return;
    case Value::Type::Dictionary:
        if (value.isNil()) {
            target.mutableDictionary().remove(key);
        } else {
            target.mutableDictionary().set(key, value);
        }
        return;
    case Value::Type::Object: target.asObject()->setValueForKey(key, value); return;
    case Value::Type::Array:
        // Elements are changed in place, one after another; if one raises, those before it keep
        // their new value.
        for (Value& item : target.mutableArray()) setValueForKey(item, key, value);
        return;
    default: raiseUndefinedKey(className(target), &target, key, true);
    }
}

Value valueForKeyPath(const Value& target, const std::string& keyPath) {
    if (target.isObject()) return target.asObject()->valueForKeyPath(keyPath);
    std::string first, rest;
    if (!splitFirst(keyPath, first, rest)) return valueForKey(target, keyPath);
    // For an array the first key already maps over the elements: "a.b" on [{a:{b:1}}, {a:{b:2}}]
    // gives [{b:1}, {b:2}] and then [1, 2].
    return valueForKeyPath(valueForKey(target, first), rest);
}

void setValueForKeyPath(Value& target, const std::string& keyPath, const Value& value) {
    if (target.isObject()) {
        target.asObject()->setValueForKeyPath(keyPath, value);
        return;
    }
    std::string first, rest;
    if (!splitFirst(keyPath, first, rest)) {
        setValueForKey(target, keyPath, value);
        return;
    }
    // Each element gets the whole path. Reading the first key from the array would give one mapped
    // array, and writing that back would store the entire array in every element.
    if (target.isArray()) {
        for (Value& item : target.mutableArray()) setValueForKeyPath(item, keyPath, value);
        return;
    }
    // Writing 2 to "a.b" in {a:{b:1}} takes out {b:1}, makes it {b:2} and stores that under "a"
    // again. Without the last step the change would stay in the local child.
    Value child = valueForKey(target, first);
    if (child.isNil()) return;
    setValueForKeyPath(child, rest, value);
    if (child.isDictionary() || child.isArray()) setValueForKey(target, first, child);
}
