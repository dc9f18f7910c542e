#include "foundation/Util.h"

#include "foundation/NSDictionary+RunTime.h"
#include "platform/foundation/PropertyTable.h"

void Util::initObjectWithEmptyString(Object& object) {
    for (const Property& property : object.properties().ownProperties()) {
        if (property.isReadOnly()) continue;
        const std::string type = propertyTypeName(property.typeText);
        if (type == "NSString" || type == "NSMutableString") {
            object.setValueForKey(property.name, Value(""));
        } else if (type == "NSNumber" && property.read && object.valueForKey(property.name).isNone()) {
            object.setValueForKey(property.name, Value(0));
        }
    }
}

Dictionary Util::ObjectToDictionary(const Object& object) {
    Dictionary result;
    const PropertyTable& cls = object.properties();
    for (const PropertyTable* table : {&cls, cls.superclass()}) {
        if (!table) continue;
        for (const Property& property : table->ownProperties()) {
            if (property.name == "uid" || !property.read) continue;
            Value value = object.valueForKey(property.name);
            if (value.isString()) result.set(property.name, std::move(value));
        }
    }
    return result;
}

void Util::DictionaryToObject(const Value& dictionary, Object& object) {
    if (!dictionary.isDictionary()) return;
    const PropertyTable& cls = object.properties();
    for (const auto& [key, value] : dictionary.asDictionary()) {
        const Property* property = cls.find(key);
        if (!property || !property->read) continue;
        const Value current = object.valueForKey(key);
        if (current.isString()) {
            object.setValueForKey(key, value);
        } else if (current.isNumber()) {
            object.setValueForKey(key, value.isNumber()   ? value
                                       : value.isString() ? numberFromDecimalText(value.asString())
                                                          : Value());
        }
    }
}

std::string Util::GetClassName(const Object& object) { return object.className(); }
