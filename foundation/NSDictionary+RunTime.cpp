/*
 * Moves values between objects and dictionaries by walking property tables. Reading goes over the
 * object's own properties; filling goes over the dictionary's keys and uses the declared type text
 * to decide whether a value must first become a number. Text is turned into a number by ICU under
 * the default locale, and for stored records the result is checked against the attribute before it
 * is set. The overload without a table passes the object's own.
 */
#include "foundation/NSDictionary+RunTime.h"

#include <charconv>
#include <climits>
#include <memory>

#include <unicode/unum.h>

#include "platform/foundation/UTF16.h"
#include "platform/store/NSAttributeDescription.h"
#include "platform/store/NSEntityDescription.h"
#include "platform/store/NSManagedObject.h"

std::string propertyTypeName(std::string_view typeText) {
    if (typeText.empty()) return "";
    if (typeText == "T@") return "id";
    // Drops the three leading characters and the closing quote: T@"NSString" has 12 characters,
    // and the 8 from index 3 are NSString. The size test keeps a lone T@" from passing, where size
    // - 4 would wrap around.
    if (typeText.substr(0, 3) == "T@\"" && typeText.size() >= 4 && typeText.back() == '"') {
        return std::string(typeText.substr(3, typeText.size() - 4));
    }
    if (typeText.front() == 'T') typeText.remove_prefix(1);
    return std::string(typeText);
}

std::optional<Dictionary> propertiesOfClass(const PropertyTable* cls) {
    if (!cls) return std::nullopt;
    Dictionary result;
    for (const Property& property : cls->ownProperties()) result.set(property.name, Value(propertyTypeName(property.typeText)));
    return result;
}

namespace {

// A number beyond what a record's attribute keeps (1e20 for a 64-bit integer) is no number
// for it, as text that does not read as one is not: the record's checks then refuse it.
bool storable(const Object& object, const std::string& key, const Value& number) {
    // Only stored records have attributes with limits; other objects, nil, and keys with no
    // attribute in the entity pass unchecked.
    const auto* record = dynamic_cast<const NSManagedObject*>(&object);
    if (!record || number.isNil()) return true;
    const NSAttributeDescription* attribute = record->entity().attributeNamed(key);
    return !attribute || attribute->coerce(number).has_value();
}

}  // namespace

Dictionary dictionaryFromClass(const Object& object) {
    Dictionary result;
    for (const Property& property : object.properties().ownProperties()) {
        if (!property.read) continue;
        Value value = object.valueForKey(property.name);
        // Nil values are left out, so filling another object from the result leaves those
        // properties there as they were.
        if (!value.isNil()) result.set(property.name, std::move(value));
    }
    return result;
}

Object& classFromDictionary(const Value& dictionary, const PropertyTable& cls, Object& object) {
    if (!dictionary.isDictionary()) return object;
    const PropertyTable& objectClass = object.properties();
    for (const auto& [key, value] : dictionary.asDictionary()) {
        // Tested against the object's class, while the number conversion below looks at cls. The
        // two differ when a caller passes another table, such as that of a parent class.
        if (!objectClass.findByGetter(key)) continue;
        const Property* declared = cls.findOwn(key);
        if (declared && propertyTypeName(declared->typeText) == "NSNumber") {
            // Stays 0 when the value is neither a number nor a string.
            Value number(0);
            if (value.isNumber()) {
                number = value;
            } else if (value.isString()) {
                number = numberFromDecimalText(value.asString());
            }
            if (!storable(object, key, number)) number = Value();
            object.setValueForKey(key, number);
        } else {
            object.setValueForKey(key, value);
        }
    }
    return object;
}

Object& classFromDictionary(const Value& dictionary, Object& object) {
    return classFromDictionary(dictionary, object.properties(), object);
}

Value numberFromDecimalText(std::string_view text) {
    const std::u16string units = utf16FromUTF8(text);
    // ICU takes its lengths as int32_t, so longer text is refused before the cast below could cut
    // it.
    if (units.empty() || units.size() > INT32_MAX) return Value();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UNumberFormat, decltype(&unum_close)> formatter(
        unum_open(UNUM_DECIMAL, nullptr, 0, nullptr, nullptr, &status), &unum_close);
    if (U_FAILURE(status)) return Value();
    int32_t parsed = 0;
    char decimal[256];
    // Writes the number in a plain form that no longer depends on the locale: under US English
    // "1,433" comes out as 1433, which from_chars can read.
    const int32_t length = unum_parseDecimal(formatter.get(), reinterpret_cast<const UChar*>(units.data()),
                                             int32_t(units.size()), &parsed, decimal, sizeof decimal, &status);
    // The whole text must be the number, as the platform's formatter requires.
    if (U_FAILURE(status) || length <= 0 || length >= int32_t(sizeof decimal) || parsed != int32_t(units.size())) {
        return Value();
    }
    const char* begin = decimal;
    const char* end = decimal + length;
    long long integer = 0;
    // Integers are tried first because a double cannot hold every 64-bit value exactly;
    // 9007199254740993 would change. "12.5" stops at the point and 1e20 does not fit, so both fall
    // through to the double.
    auto [intEnd, intError] = std::from_chars(begin, end, integer);
    if (intError == std::errc() && intEnd == end) return Value(integer);
    double real = 0;
    auto [realEnd, realError] = std::from_chars(begin, end, real);
    if (realError == std::errc() && realEnd == end) return Value(real);
    return Value();
}
