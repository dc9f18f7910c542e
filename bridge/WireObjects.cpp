/*
 * Checks values from the bridge's JSON replies and writes them onto record objects by key-value
 * coding. setEveryKey walks a reply's object and hands its pairs to setFromReply, which finds the
 * key in the record's property table, checks the value against the property's type text and sends
 * counts through countFromReply before storing. Failures found on the way end in
 * raiseUnreadableReply, so callers meet one kind of exception.
 */
#include "bridge/WireObjects.h"

#include <algorithm>
#include <cmath>

#include "foundation/MessageHelper.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/StringFormat.h"

namespace wire {

void raiseUnreadableReply(const std::string& detail) {
    NSException::raise(STVException, "The bridge's reply cannot be read: " + detail);
}

std::optional<std::uint64_t> countFromReply(const Value& value, std::uint64_t largest) {
    switch (value.type()) {
    case Value::Type::Bool: return std::min<std::uint64_t>(value.asBool() ? 1 : 0, largest);
    case Value::Type::Integer:
        if (value.asInteger() < 0) return std::nullopt;
        return std::min(std::uint64_t(value.asInteger()), largest);
    case Value::Type::Unsigned: return std::min(value.asUnsigned(), largest);
    case Value::Type::Double: {
        const double d = value.asDouble();
        if (std::isnan(d) || d < 0) return std::nullopt;
        // The comparison comes before the cast because converting a double that does not fit the
        // integer type is undefined. Infinity thus gives largest, while 3.9 is cut to 3.
        return d >= double(largest) ? largest : std::uint64_t(d);
    }
    default: return std::nullopt;
    }
}

void setFromReply(Object& record, const std::string& key, const Value& value, const char* holder, std::uint64_t largest) {
    const Property* property = record.properties().find(key);
    if (!property || !property->write)
        raiseUnreadableReply(stringWithFormat("\"%@\" is not a key of %@.", key, holder));
    Value given = value.isNull() ? Value() : value;
    if (given.isNil() && property->scalar)
        raiseUnreadableReply(stringWithFormat("the key \"%@\" of %@ is missing or null.", key, holder));
    const auto notOfItsType = [&] {
        raiseUnreadableReply(stringWithFormat("the value of \"%@\" in %@ is not of its type.", key, holder));
    };
    // What key-value coding would take leniently (a negative count wrapped round, a text as a
    // BOOL) is no number from the bridge.
    if (!given.isNil() && property->typeText == "TQ") {
        const std::optional<std::uint64_t> count = countFromReply(given, largest);
        if (!count) notOfItsType();
        given = Value(static_cast<unsigned long long>(*count));
    } else if (!given.isNil() && property->typeText == "TB" && !given.isNumber()) {
        notOfItsType();
    }
    try {
        record.setValueForKey(key, given);
    } catch (const NSException&) {
        raiseUnreadableReply(stringWithFormat("the value of \"%@\" in %@ is not of its type.", key, holder));
    }
}

// Pairs are stored one by one, so an exception leaves the earlier ones set on the record. Keys
// absent from the reply are not touched. Counts get the default limit of 2^53 here.
void setEveryKey(Object& record, const Value& element, const char* holder) {
    if (!element.isDictionary()) raiseUnreadableReply(std::string(holder) + " is not a JSON object.");
    for (const auto& [key, value] : element.asDictionary()) setFromReply(record, key, value, holder);
}

const Array& listOf(const Value& element, const char* key) {
    // A static empty list outlives the call, so a missing key can be answered by reference too.
    static const Array none;
    const Value& list = element[key];
    if (list.isNone()) return none;
    if (!list.isArray()) raiseUnreadableReply(std::string("\"") + key + "\" is not a list.");
    return list.asArray();
}

}  // namespace wire
