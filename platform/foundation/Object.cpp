/*
 * Supplies the root object's defaults: a printable class name, a description, a JSON form and the
 * property and action tables. The name comes from the runtime type, so a subclass prints its own
 * without overriding anything, and the description builds on it. The JSON form walks the table
 * that the virtual properties() answers, reading each value by key.
 */
#include "platform/foundation/Object.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "platform/foundation/ActionTable.h"
#include "platform/foundation/PropertyTable.h"

std::string Object::classNameOfType(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc, so it is freed here, after name has copied
    // it; freeing null is harmless.
    std::free(demangled);
    // The platform's class names have no namespaces: keep the last name at the top level
    // ("(anonymous namespace)::Grid" prints "Grid"; template arguments stay as written).
    int depth = 0;
    // Only a "::" at depth 0 moves start: "net::Box<a::B>" gives start 5 and prints "Box<a::B>".
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<' || name[i] == '(') ++depth;
        else if (name[i] == '>' || name[i] == ')') --depth;
        else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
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
        // Read through the virtual valueForKey, so a class that overrides it also changes its
        // JSON.
        Value value = valueForKey(property.name);
        if (!value.isNil()) result.set(property.name, std::move(value));
    }
    return Value(std::move(result));
}

const PropertyTable& Object::classProperties() {
    static const PropertyTable table("Object");
    return table;
}

const PropertyTable& Object::properties() const { return classProperties(); }

const ActionTable& Object::classActions() {
    static const ActionTable table("Object");
    return table;
}

const ActionTable& Object::actions() const { return classActions(); }
