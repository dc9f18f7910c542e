#pragma once

// Run-time questions about a class's declared properties (PropertyTable.h). Each takes the
// class's table; the forms taking an object ask the object's class.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

// The class declares at least one property of its own.
bool hasProperties(const PropertyTable& cls);
// The class or one of its superclasses declares a property of that name.
bool hasPropertyNamed(const PropertyTable& cls, std::string_view name);
// ...and its type text (with the leading T) is `typeText`.
bool hasPropertyNamed(const PropertyTable& cls, std::string_view name, std::string_view typeText);
// The key names a property as written or with its first letter lower-cased ("Name" finds name).
bool hasPropertyForKVCKey(const PropertyTable& cls, std::string_view key);
// The property's type text (T@"NSString", Tq, ...); std::nullopt when there is no such property.
std::optional<std::string> typeOfPropertyNamed(const PropertyTable& cls, std::string_view name);
// The custom getter, else the name. Raises NSInternalInconsistencyException when there is no
// custom getter and the property cannot be read.
std::optional<std::string> getterForPropertyNamed(const PropertyTable& cls, std::string_view name);
// The custom setter, else "set" + Name + ":". Raises NSInternalInconsistencyException when
// there is no custom setter and the property cannot be written.
std::optional<std::string> setterForPropertyNamed(const PropertyTable& cls, std::string_view name);
// "retain" (owned), "copy" (copied) or "assign" (anything else, weak included).
std::optional<std::string> retentionMethodOfPropertyNamed(const PropertyTable& cls, std::string_view name);
// The names of the class's own properties in declaration order; std::nullopt when it has none.
std::optional<std::vector<std::string>> propertyNames(const PropertyTable& cls);

inline bool hasProperties(const Object& object) { return hasProperties(object.properties()); }
inline bool hasPropertyNamed(const Object& object, std::string_view name) {
    return hasPropertyNamed(object.properties(), name);
}
inline bool hasPropertyNamed(const Object& object, std::string_view name, std::string_view typeText) {
    return hasPropertyNamed(object.properties(), name, typeText);
}
inline bool hasPropertyForKVCKey(const Object& object, std::string_view key) {
    return hasPropertyForKVCKey(object.properties(), key);
}
inline std::optional<std::string> typeOfPropertyNamed(const Object& object, std::string_view name) {
    return typeOfPropertyNamed(object.properties(), name);
}
inline std::optional<std::string> getterForPropertyNamed(const Object& object, std::string_view name) {
    return getterForPropertyNamed(object.properties(), name);
}
inline std::optional<std::string> setterForPropertyNamed(const Object& object, std::string_view name) {
    return setterForPropertyNamed(object.properties(), name);
}
inline std::optional<std::string> retentionMethodOfPropertyNamed(const Object& object, std::string_view name) {
    return retentionMethodOfPropertyNamed(object.properties(), name);
}
inline std::optional<std::vector<std::string>> propertyNames(const Object& object) {
    return propertyNames(object.properties());
}
