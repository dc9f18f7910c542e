#include "reports/mustache/MustacheKeyAccess.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

namespace {

// One switch for the process. Set before renders and read by them on the main queue, where every
// template renders (the report generator's rendering queue is the main one).
bool guardInstalled = false;

Value collectionProperty(const std::string& key, const Array& items) {
    if (key == "count") return Value(static_cast<unsigned long long>(items.size()));
    if (key == "firstObject") return items.empty() ? Value() : items.front();
    if (key == "lastObject") return items.empty() ? Value() : items.back();
    return Value();
}

// Under the guard: only what the object's class declares can be read.
Value declaredProperty(const std::string& key, const Object& object) {
    const PropertyTable& table = object.properties();
    const Property* property = table.find(key);
    if (!property || !property->read) property = table.findByGetter(key);
    if (!property || !property->read) return Value();
    return object.valueForKey(key);
}

}  // namespace

Value MustacheKeyAccess::valueForMustacheKey(const std::string& key, const Object& object) {
    if (guardInstalled) return declaredProperty(key, object);
    try {
        return object.valueForKey(key);
    } catch (const NSException& exception) {
        if (exception.name() == NSUndefinedKeyException) return Value();
        throw;
    }
}

Value MustacheKeyAccess::valueForMustacheKey(const std::string& key, const Value& object) {
    switch (object.type()) {
    case Value::Type::Dictionary: return object.asDictionary().get(key);
    case Value::Type::Array: return collectionProperty(key, object.asArray());
    case Value::Type::Object: return valueForMustacheKey(key, *object.asObject());
    default: return Value();
    }
}

void MustacheKeyAccess::preventNSUndefinedKeyExceptionAttack() { guardInstalled = true; }

bool MustacheKeyAccess::isPreventingNSUndefinedKeyException() { return guardInstalled; }
