/*
 * Implements lookup in the chained property tables, the accessor names and attribute text of a
 * property, and the number conversions behind writes by key. A lookup starts at the object's own
 * class and follows the superclass pointers until a declaration matches or the chain ends in null.
 * A write runs the property's closure, which asks a conversion function for the C value; an empty
 * optional means the kind is refused, and the closure then raises through
 * raiseInvalidPropertyValue.
 */
#include "platform/foundation/PropertyTable.h"

#include <cstdio>
#include <limits>

#include "platform/foundation/NSException.h"

namespace {

std::string kindName(const Value& value) {
    if (value.isNil()) return "nil";
    if (value.isObject()) return value.asObject()->className();
    return foundationClassName(value.type());
}

std::string_view getterOf(const Property& p) { return p.customGetter.empty() ? std::string_view(p.name) : p.customGetter; }

}  // namespace

std::string Property::getterName() const { return std::string(getterOf(*this)); }

std::string Property::setterName() const {
    if (!customSetter.empty()) return customSetter;
    std::string setter = "set" + name + ":";
    // Index 3 is the first letter of the name: "port" gives "setport:", then "setPort:". The size
    // test skips an empty name, whose setter is just "set:". Only a to z are changed.
    if (setter.size() > 4 && setter[3] >= 'a' && setter[3] <= 'z') setter[3] = char(setter[3] - 'a' + 'A');
    return setter;
}

std::string Property::attributes() const {
    std::string text = typeText;
    if (isReadOnly()) text += ",R";
    switch (retention) {
    case PropertyRetention::Strong: text += ",&"; break;
    case PropertyRetention::Copy: text += ",C"; break;
    case PropertyRetention::Weak: text += ",W"; break;
    case PropertyRetention::Assign: break;
    }
    text += ",N";
    if (!customGetter.empty()) text += ",G" + customGetter;
    if (!customSetter.empty()) text += ",S" + customSetter;
    return text;
}

// The superclass table is pointed to, not owned, so it must outlive this one; tables kept in
// function-local statics do.
PropertyTable::PropertyTable(std::string className, const PropertyTable* superclass)
    : className_(std::move(className)), superclass_(superclass) {}

// The answer points into own_, so it holds only while that table lives and gains no more
// properties.
const Property* PropertyTable::findOwn(std::string_view name) const {
    for (const Property& p : own_)
        if (p.name == name) return &p;
    return nullptr;
}

const Property* PropertyTable::find(std::string_view name) const {
    for (const PropertyTable* table = this; table; table = table->superclass_)
        if (const Property* p = table->findOwn(name)) return p;
    return nullptr;
}

const Property* PropertyTable::findByGetter(std::string_view getter) const {
    for (const PropertyTable* table = this; table; table = table->superclass_)
        for (const Property& p : table->own_)
            if (getterOf(p) == getter) return &p;
    return nullptr;
}

// A read-only property matches too, since setterName() doesn't look at write; check isReadOnly()
// before calling write on the result.
const Property* PropertyTable::findBySetter(std::string_view setter) const {
    for (const PropertyTable* table = this; table; table = table->superclass_)
        for (const Property& p : table->own_)
            if (p.setterName() == setter) return &p;
    return nullptr;
}

// Must not return: the write closure dereferences the converted value straight after this call.
void raiseInvalidPropertyValue(const Object& object, const std::string& key, const std::string& typeText,
                               const Value& value) {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&object));
    NSException::raise(NSInvalidArgumentException,
                       "[<" + object.className() + " " + address + "> setValue:forKey:]: could not store " +
                           kindName(value) + " as the value for the key " + key + " (type " + typeText + ").",
                       Dictionary{{"NSUnknownUserInfoKey", Value(key)}});
}

namespace property_detail {

std::optional<std::int64_t> signedFromValue(const Value& value, char code) {
    // Values above the signed range wrap, so 18446744073709551615 becomes -1.
    if (value.isUnsigned()) return std::int64_t(value.asUnsigned());
    if (value.isNumber()) return value.intValue();
    if (!value.isString()) return std::nullopt;
    // A string answers intValue and longLongValue only; intValue saturates at the int range.
    if (code == 'q' || code == 'l') return value.intValue();
    // The string "3000000000" stores 2147483647 in a 32-bit int. Numbers returned earlier skip
    // this clamp and are narrowed by the caller's cast.
    if (code == 'i') {
        const std::int64_t v = value.intValue();
        if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
        if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
        return v;
    }
    // Strings for the narrower codes, c and s, end here and are refused.
    return std::nullopt;
}

std::optional<std::uint64_t> unsignedFromValue(const Value& value, char) {
    // Taken before the signed path so that values above the int64 maximum stay intact. A negative
    // integer reaches the last cast and wraps: -1 becomes 18446744073709551615.
    if (value.isUnsigned()) return value.asUnsigned();
    if (value.isDouble()) return value.unsignedValue();
    if (value.isNumber()) return std::uint64_t(value.intValue());
    return std::nullopt;  // a string has no unsigned accessors
}

std::optional<double> doubleFromValue(const Value& value, char) {
    if (value.isNumber() || value.isString()) return value.doubleValue();
    return std::nullopt;
}

std::optional<bool> boolFromValue(const Value& value) {
    if (value.isNumber() || value.isString()) return value.boolValue();
    return std::nullopt;
}

bool isNumberLike(const Value& value) { return value.isNumber() || value.isString(); }

std::string objectTypeText(const std::type_info& type) {
    return "T@\"" + Object::classNameOfType(type) + "\"";
}

}  // namespace property_detail
