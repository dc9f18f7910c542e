#include "bridge/WireObjects.h"

#include "foundation/MessageHelper.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/StringFormat.h"

namespace wire {

void raiseUnreadableReply(const std::string& detail) {
    NSException::raise(STVException, "The bridge's reply cannot be read: " + detail);
}

void setFromReply(Object& record, const std::string& key, const Value& value, const char* holder) {
    const Property* property = record.properties().find(key);
    if (!property || !property->write)
        raiseUnreadableReply(stringWithFormat("\"%@\" is not a key of %@.", key, holder));
    const Value given = value.isNull() ? Value() : value;
    if (given.isNil() && property->scalar)
        raiseUnreadableReply(stringWithFormat("the key \"%@\" of %@ is missing or null.", key, holder));
    try {
        record.setValueForKey(key, given);
    } catch (const NSException&) {
        raiseUnreadableReply(stringWithFormat("the value of \"%@\" in %@ is not of its type.", key, holder));
    }
}

void setEveryKey(Object& record, const Value& element, const char* holder) {
    if (!element.isDictionary()) raiseUnreadableReply(std::string(holder) + " is not a JSON object.");
    for (const auto& [key, value] : element.asDictionary()) setFromReply(record, key, value, holder);
}

const Array& listOf(const Value& element, const char* key) {
    static const Array none;
    const Value& list = element[key];
    if (list.isNone()) return none;
    if (!list.isArray()) raiseUnreadableReply(std::string("\"") + key + "\" is not a list.");
    return list.asArray();
}

}  // namespace wire
