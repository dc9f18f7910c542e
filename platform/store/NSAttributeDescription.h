#pragma once

// One attribute of an entity: a name and a kind of value. Every attribute is optional (nil is
// always storable) and is kept in a column of the entity's table.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// The platform's numbers for the kinds the store keeps.
enum NSAttributeType : unsigned {
    NSInteger64AttributeType = 300,
    NSDoubleAttributeType = 500,
    NSStringAttributeType = 700,
    NSBooleanAttributeType = 800,
    NSDateAttributeType = 900,
    NSBinaryDataAttributeType = 1000,
};

class NSAttributeDescription {
public:
    NSAttributeDescription(std::string name, NSAttributeType type) : name_(std::move(name)), type_(type) {}

    const std::string& name() const { return name_; }
    NSAttributeType attributeType() const { return type_; }

    // The column type in the store: INTEGER (integers and booleans), REAL (doubles and dates,
    // as seconds since 1970), TEXT or BLOB.
    const char* columnType() const;
    // The kind's name in the model's version hash.
    const char* typeName() const;

    // The value as this attribute keeps it, or std::nullopt when it cannot take it. Nil and
    // null give Nil. Integers take whole numbers, booleans and numeric text; booleans take
    // numbers and "YES"/"NO"/"true"/"false"/"1"/"0"; doubles take numbers and numeric text;
    // texts take texts and numbers (as their text); dates take dates and numbers (seconds);
    // data takes data.
    std::optional<Value> coerce(const Value& value) const;
    // A value read from the store's column, in this attribute's kind.
    Value fromColumn(const Value& column) const;

private:
    std::string name_;
    NSAttributeType type_;
};
