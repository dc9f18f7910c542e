#include "platform/foundation/Object.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "platform/foundation/PropertyTable.h"

std::string Object::classNameOfType(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

std::string Object::className() const { return classNameOfType(typeid(*this)); }

std::string Object::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">";
}

Value Object::jsonRepresentation() const {
    const auto& own = properties().ownProperties();
    if (own.empty()) return Value();
    Dictionary result;
    for (const Property& property : own) {
        if (!property.read) continue;
        Value value = property.read(*this);
        if (!value.isNil()) result.set(property.name, std::move(value));
    }
    return Value(std::move(result));
}

const PropertyTable& Object::classProperties() {
    static const PropertyTable table("Object");
    return table;
}

const PropertyTable& Object::properties() const { return classProperties(); }
