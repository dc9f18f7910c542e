/*
 * Writes a dictionary as it stands and an object through the dictionary of its declared
 * properties, and reads JSON back as a dictionary or Nil, without passing on why a parse failed.
 */
#include "foundation/JSONConverter.h"

std::optional<std::string> JSONConverter::ToJSON(const Value& object, std::string* errorText) {
    if (object.isDictionary()) return object.toJSON(true, errorText);
    if (object.isObject()) return Value(dictionaryFromClass(*object.asObject())).toJSON(true, errorText);
    if (errorText) *errorText = "Only a dictionary or an object with declared properties can be written as JSON.";
    return std::nullopt;
}

Value JSONConverter::FromJSON(std::string_view data) {
    Value parsed = Value::fromJSON(data, static_cast<std::string*>(nullptr));
    return parsed.isDictionary() ? parsed : Value();
}
