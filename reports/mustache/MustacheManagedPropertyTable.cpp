/*
 * Maps accessor names and keys to declared properties, and fits values to each property's type.
 * The constructor refuses declarations that cannot be stored, so later lookups need no such
 * checks. All name matching goes through resolve, which searches a class before its superclass and
 * returns the first match; the key methods narrow that result to readers or writable properties.
 * The static helpers work from the type code alone, apart from the byte size used for a default.
 * Superclass tables are held by plain pointer and must outlive the tables chained to them.
 */
#include "reports/mustache/MustacheManagedPropertyTable.h"

#include <cmath>
#include <cstdint>

#include "platform/foundation/NSException.h"

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
char lower(char c) { return isUpper(c) ? char(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "Compared over the custom name's length": the custom name is a prefix of the candidate.
bool matchesCustom(const std::string& custom, std::string_view candidate) {
    return !custom.empty() && startsWith(candidate, custom);
}

// Zero for longer type texts, so that they fall to the default case of a switch.
char typeCode(const MustacheManagedProperty& property) {
    return property.typeText.size() == 1 ? property.typeText[0] : '\0';
}

}  // namespace

MustacheManagedProperty::Kind MustacheManagedProperty::kind() const {
    // The first character decides, so an object type with a class name after the "@" is still an
    // object. The other codes must stand alone: a longer or empty text is Other.
    if (!typeText.empty() && typeText[0] == '@') return Kind::Object;
    if (typeText.size() != 1) return Kind::Other;
    switch (typeText[0]) {
    case 'c': case 'i': case 's': case 'l': case 'q':
    case 'C': case 'I': case 'S': case 'L': case 'Q':
    case 'f': case 'd': case 'B': return Kind::Number;
    case '#': return Kind::Class;
    default: return Kind::Other;
    }
}

std::string MustacheManagedProperty::getterName() const { return getter.empty() ? name : getter; }

std::string MustacheManagedProperty::setterName() const {
    if (!setter.empty()) return setter;
    std::string result = "set" + name + ":";
    // Position 3 is the first letter of the name, so "count" gives "setcount:" and then
    // "setCount:".
    result[3] = upper(result[3]);
    return result;
}

MustacheManagedPropertyTable::MustacheManagedPropertyTable(std::string className,
                                                           const MustacheManagedPropertyTable* superclass,
                                                           std::vector<MustacheManagedProperty> properties)
    : className_(std::move(className)), superclass_(superclass), properties_(std::move(properties)) {
    for (const MustacheManagedProperty& property : properties_) {
        // A property without a managed writer never stores a value here, so its retention does not
        // matter.
        if (!property.dynamic || property.readOnly) continue;
        if (property.retention == PropertyRetention::Weak)
            NSException::raise(NSInvalidArgumentException, "[Mustache] Support for weak property `" + property.name +
                                                                "` of class " + className_ + " is not implemented.");
        // Assign is the default retention, so a writable object property has to state Strong or
        // Copy or the table is refused.
        if (property.kind() == MustacheManagedProperty::Kind::Object && property.retention != PropertyRetention::Strong &&
            property.retention != PropertyRetention::Copy)
            NSException::raise(NSInvalidArgumentException, "[Mustache] Support for nonretained property `" +
                                                                property.name + "` of class " + className_ +
                                                                " is not implemented.");
    }
}

// The result points into the table that declares the property, and is valid as long as that table
// lives.
std::optional<MustacheManagedPropertyTable::Resolution> MustacheManagedPropertyTable::resolve(std::string_view name,
                                                                                              bool allowIsVariant) const {
    const auto colon = name.find(':');
    if (colon != std::string_view::npos) {
        // A writer name has a single colon, at its end; any other place for it matches nothing.
        if (colon + 1 != name.size()) return std::nullopt;
        std::string candidate;
        // Five characters is the shortest derived form, such as "setX:". For "setCount:" the cut
        // drops "set" and the colon, leaving "Count", which becomes "count".
        if (name.size() >= 5 && startsWith(name, "set") && isUpper(name[3])) {
            candidate = std::string(name.substr(3, name.size() - 4));
            candidate[0] = lower(candidate[0]);
        }
        for (const MustacheManagedPropertyTable* table = this; table; table = table->superclass_) {
            for (const MustacheManagedProperty& property : table->properties_) {
                if (!property.dynamic || property.readOnly) continue;
                // A custom writer name replaces the derived one: once it is set, "set" plus the
                // property's name no longer finds the property through this test.
                const bool match = property.setter.empty() ? (!candidate.empty() && candidate == property.name)
                                                           : matchesCustom(property.setter, name);
                if (match) return Resolution{&property, false};
            }
        }
        return std::nullopt;
    }

    std::string alternative;
    if (allowIsVariant && !name.empty()) {
        // The capital after "is" tells a prefix from an ordinary word: "isHidden" gives "hidden",
        // but "island" goes to the other branch and gives "isIsland".
        if (name.size() >= 3 && startsWith(name, "is") && isUpper(name[2])) {
            alternative = std::string(name.substr(2));
            alternative[0] = lower(alternative[0]);
        } else {
            alternative = "is" + std::string(name);
            // Index 2 exists because an empty name was excluded above; "hidden" becomes "ishidden"
            // and then "isHidden".
            alternative[2] = upper(alternative[2]);
        }
    }
    for (const MustacheManagedPropertyTable* table = this; table; table = table->superclass_) {
        for (const MustacheManagedProperty& property : table->properties_) {
            // Read-only properties stay in the search here, unlike in the writer search above.
            if (!property.dynamic) continue;
            // The property's own name matches even when it has a custom reader, and the variant is
            // tried against both names.
            const bool match = name == property.name || (!alternative.empty() && alternative == property.name) ||
                               matchesCustom(property.getter, name) ||
                               (!alternative.empty() && matchesCustom(property.getter, alternative));
            if (match) return Resolution{&property, true};
        }
    }
    return std::nullopt;
}

const MustacheManagedProperty* MustacheManagedPropertyTable::propertyForKey(std::string_view key) const {
    auto resolution = resolve(key, true);
    // A writer name such as "setCount:" does resolve, but it is not a key and gives nullptr.
    return resolution && resolution->isReader ? resolution->property : nullptr;
}

const MustacheManagedProperty* MustacheManagedPropertyTable::writablePropertyForKey(std::string_view key) const {
    // The key is matched as a reader name, since keys carry no "set" or colon. The first match
    // decides: a read-only property in a subclass hides a writable one of the same name above it.
    auto resolution = resolve(key, false);
    if (!resolution || !resolution->isReader || resolution->property->readOnly) return nullptr;
    return resolution->property;
}

std::string MustacheManagedPropertyTable::storeNameForKey(const std::string& key) const {
    const MustacheManagedProperty* property = propertyForKey(key);
    // Gives all spellings of a key one slot: with a property "hidden", both "hidden" and
    // "isHidden" are stored as "hidden". Unknown keys keep their own name.
    return property ? property->name : key;
}

Value MustacheManagedPropertyTable::defaultValue(const MustacheManagedProperty& property) {
    switch (property.kind()) {
    // Boxing gives the zero the property's own type, for instance false for 'B' and a double for
    // 'd'.
    case MustacheManagedProperty::Kind::Number: return boxed(property, Value(0));
    // The length comes from byteSize, so a declaration of this kind has to supply it.
    case MustacheManagedProperty::Kind::Other: return Value(Bytes(property.byteSize, 0));
    default: return Value();
    }
}

bool MustacheManagedPropertyTable::isScalar(const MustacheManagedProperty& property) {
    const auto kind = property.kind();
    return kind == MustacheManagedProperty::Kind::Number || kind == MustacheManagedProperty::Kind::Other;
}

// Objects and classes take any value, nil included; boxed does not check the type itself.
bool MustacheManagedPropertyTable::accepts(const MustacheManagedProperty& property, const Value& value) {
    switch (property.kind()) {
    case MustacheManagedProperty::Kind::Number: return value.isNumber();
    case MustacheManagedProperty::Kind::Other: return value.isBytes();
    default: return true;
    }
}

// Narrowing wraps as a C assignment would: 300 kept as 'C' becomes 44, and 200 kept as 'c' becomes
// -56. Kinds other than Number pass through unchanged.
Value MustacheManagedPropertyTable::boxed(const MustacheManagedProperty& property, const Value& value) {
    if (property.kind() != MustacheManagedProperty::Kind::Number) return value;
    switch (typeCode(property)) {
    case 'c': return Value(static_cast<long long>(static_cast<std::int8_t>(value.intValue())));
    case 's': return Value(static_cast<long long>(static_cast<std::int16_t>(value.intValue())));
    case 'i': return Value(static_cast<long long>(static_cast<std::int32_t>(value.intValue())));
    case 'l': case 'q': return Value(static_cast<long long>(value.intValue()));
    // The unsigned codes read the unsigned value, so large numbers do not pass through a signed
    // type first.
    case 'C': return Value(static_cast<unsigned long long>(static_cast<std::uint8_t>(value.unsignedValue())));
    case 'S': return Value(static_cast<unsigned long long>(static_cast<std::uint16_t>(value.unsignedValue())));
    case 'I': return Value(static_cast<unsigned long long>(static_cast<std::uint32_t>(value.unsignedValue())));
    case 'L': case 'Q': return Value(static_cast<unsigned long long>(value.unsignedValue()));
    // The detour through float drops the digits a float cannot hold, so reading back gives what a
    // float property would give.
    case 'f': return Value(static_cast<double>(static_cast<float>(value.doubleValue())));
    case 'd': return Value(value.doubleValue());
    case 'B': return Value(value.boolValue());
    default: return value;
    }
}
