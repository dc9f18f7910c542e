/*
 * Answers questions about declared properties from a class's PropertyTable. The lookups by name go
 * through the table's find, and those that return a text give std::nullopt for an unknown
 * property, so callers can tell that case from a property whose accessor is unusable, which
 * raises. hasProperties and propertyNames look at the class's own properties only.
 */
#include "foundation/NSObject+Properties.h"

#include "foundation/NSString+PropertyStyle.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/StringFormat.h"

bool hasProperties(const PropertyTable& cls) { return !cls.ownProperties().empty(); }

bool hasPropertyNamed(const PropertyTable& cls, std::string_view name) { return cls.find(name) != nullptr; }

bool hasPropertyNamed(const PropertyTable& cls, std::string_view name, std::string_view typeText) {
    const Property* property = cls.find(name);
    // The whole type text must match, so an object type given without its class name doesn't match
    // T@"NSString".
    return property && property->typeText == typeText;
}

bool hasPropertyForKVCKey(const PropertyTable& cls, std::string_view key) {
    // The key as written is tried first, so a property whose name really starts with a capital is
    // found without the lower-casing.
    return hasPropertyNamed(cls, key) || hasPropertyNamed(cls, propertyStyleString(key));
}

std::optional<std::string> typeOfPropertyNamed(const PropertyTable& cls, std::string_view name) {
    const Property* property = cls.find(name);
    if (!property) return std::nullopt;
    return property->typeText;
}

std::optional<std::string> getterForPropertyNamed(const PropertyTable& cls, std::string_view name) {
    const Property* property = cls.find(name);
    if (!property) return std::nullopt;
    // A custom getter is returned as declared, without testing that the property can be read; the
    // check below covers the default name only.
    if (!property->customGetter.empty()) return property->customGetter;
    if (!property->read) {
        NSException::raise(NSInternalInconsistencyException,
                           stringWithFormat("%@ has property '%@' with no custom getter, but does not respond to the default getter",
                                            cls.className(), property->name));
    }
    return property->name;
}

std::optional<std::string> setterForPropertyNamed(const PropertyTable& cls, std::string_view name) {
    const Property* property = cls.find(name);
    if (!property) return std::nullopt;
    // As with the getter, a custom name skips the check, so a property without a write function
    // still answers with its declared setter.
    if (!property->customSetter.empty()) return property->customSetter;
    if (!property->write) {
        NSException::raise(NSInternalInconsistencyException,
                           stringWithFormat("%@ has property '%@' with no custom setter, but does not respond to the default setter",
                                            cls.className(), property->name));
    }
    return property->setterName();
}

std::optional<std::string> retentionMethodOfPropertyNamed(const PropertyTable& cls, std::string_view name) {
    const Property* property = cls.find(name);
    if (!property) return std::nullopt;
    switch (property->retention) {
    case PropertyRetention::Strong: return "retain";
    case PropertyRetention::Copy: return "copy";
    default: return "assign";
    }
}

std::optional<std::vector<std::string>> propertyNames(const PropertyTable& cls) {
    // Gives std::nullopt exactly when hasProperties is false, so a returned list is never empty.
    if (cls.ownProperties().empty()) return std::nullopt;
    std::vector<std::string> names;
    for (const Property& property : cls.ownProperties()) names.push_back(property.name);
    return names;
}
