/*
 * Copies values between records and dictionaries by walking the property table each object
 * reports, joins optional texts, and cuts floats by way of a number formatter. DictionaryToObject
 * chooses its conversion from the value a property holds at that moment, so a property still at
 * nil takes nothing. Running initObjectWithEmptyString first gives the class's own writable texts
 * and numbers a value to be recognised by. No state is kept between calls.
 */
#include "foundation/Util.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "foundation/NSDictionary+RunTime.h"
#include "platform/foundation/NSNumberFormatter.h"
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
    // A root class has no superclass, hence the null check; ancestors further up are not visited.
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
            // A number passes unchanged, the text "12.5" is parsed, and anything else hands nil to
            // the setter.
            object.setValueForKey(key, value.isNumber()   ? value
                                       : value.isString() ? numberFromDecimalText(value.asString())
                                                          : Value());
        }
    }
}

std::string Util::GetClassName(const Object& object) { return object.className(); }

std::string Util::append(std::initializer_list<std::optional<std::string>> strings) {
    std::string result;
    for (const std::optional<std::string>& string : strings) {
        // Stops rather than skips: "a", nil, "b" gives "a". An empty string does not stop the
        // loop.
        if (!string) break;
        result += *string;
    }
    return result;
}

float Util::Round(float value, unsigned long fraction) {
    // Start from the float's shortest decimal text: 1.15f is 1.1499999761... as a double, and
    // cutting that would lose a digit the user typed.
    char text[64];
    // to_chars writes no terminating NUL, so written.ptr is what bounds the text for from_chars.
    const auto written = std::to_chars(text, text + sizeof text, value);
    double decimal = value;
    std::from_chars(text, written.ptr, decimal);

    NSNumberFormatter formatter;
    // Clamped before the cast, since a count above INT_MAX would not fit an int.
    formatter.setMaximumFractionDigits(int(std::min<unsigned long>(fraction, INT_MAX)));
    formatter.setRoundingMode(NSNumberFormatterRoundingMode::RoundDown);
    // The same formatter writes and reads, so the decimal separator agrees in both directions.
    const std::optional<Value> read = formatter.numberFromString(formatter.stringFromNumber(Value(decimal)));
    // Only a value without digits (not a number) fails to come back; it is answered as it is.
    return read ? float(read->doubleValue()) : value;
}
