/*
 * Maps an attribute's type to its SQLite column and converts values on their way in and out.
 * Incoming values go through coerce, which either gives a value of the attribute's own kind or
 * refuses. Values from the database go through fromColumn, which restores the kinds SQLite has no
 * type for, booleans and dates, and leans on coerce for integers, strings and binary data.
 */
#include "platform/store/NSAttributeDescription.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

std::optional<std::int64_t> integerFromText(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Out of range, strtoll returns the nearest limit, which would otherwise pass for a real
    // value.
    if (errno == ERANGE) return std::nullopt;
    while (*end == ' ') ++end;
    // Trailing spaces are allowed, other trailing characters are not: "12 " gives 12, while "12.5"
    // stops at the point and is refused here.
    if (*end != '\0') return std::nullopt;
    return value;
}

std::optional<double> doubleFromText(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    while (*end == ' ') ++end;
    // The finite test turns away "inf" and "nan", which strtod accepts, and overflow such as
    // "1e999", which it returns as infinity.
    if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> integerFromDouble(double d) {
    // The bound is 2^63. It is excluded above, since the largest 64-bit integer is one less, and
    // allowed below, where -2^63 is the smallest. The conversion after it is undefined outside
    // this range; inside it cuts toward zero, so -2.7 becomes -2.
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18) return std::nullopt;
    return std::int64_t(d);
}

}  // namespace

// LightweightMigration::plan compares these words with the column types in the file, so changing
// one makes it refuse existing tables that hold such an attribute.
const char* NSAttributeDescription::columnType() const {
    switch (type_) {
    case NSInteger64AttributeType:
    case NSBooleanAttributeType: return "INTEGER";
    case NSDoubleAttributeType:
    case NSDateAttributeType: return "REAL";
    case NSStringAttributeType: return "TEXT";
    case NSBinaryDataAttributeType: return "BLOB";
    }
    return "BLOB";
}

const char* NSAttributeDescription::typeName() const {
    switch (type_) {
    case NSInteger64AttributeType: return "Integer64";
    case NSBooleanAttributeType: return "Boolean";
    case NSDoubleAttributeType: return "Double";
    case NSDateAttributeType: return "Date";
    case NSStringAttributeType: return "String";
    case NSBinaryDataAttributeType: return "Binary";
    }
    return "Binary";
}

// Two results look alike but differ: a Value holding none is an accepted empty value, std::nullopt
// means that the value does not fit the type.
std::optional<Value> NSAttributeDescription::coerce(const Value& value) const {
    if (value.isNone()) return Value();
    switch (type_) {
    case NSInteger64AttributeType:
        if (value.isInteger()) return value;
        if (value.isBool()) return Value(value.asBool() ? 1 : 0);
        if (value.isUnsigned()) {
            if (value.asUnsigned() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return Value(static_cast<long long>(value.asUnsigned()));
        }
        if (value.isDouble()) {
            auto i = integerFromDouble(value.asDouble());
            return i ? std::optional<Value>(Value(static_cast<long long>(*i))) : std::nullopt;
        }
        if (value.isString()) {
            // Whole numbers are tried first because a double would round long ones:
            // "9007199254740993" stays exact here but would end in 2 as a double. Text such as
            // "12.5" or "1e3" falls through to the next step and gives 12 or 1000.
            if (auto i = integerFromText(value.asString())) return Value(static_cast<long long>(*i));
            if (auto d = doubleFromText(value.asString())) {
                auto i = integerFromDouble(*d);
                return i ? std::optional<Value>(Value(static_cast<long long>(*i))) : std::nullopt;
            }
        }
        return std::nullopt;
    case NSBooleanAttributeType:
        if (value.isBool()) return value;
        if (value.isNumber()) return Value(value.doubleValue() != 0);
        if (value.isString()) {
            const std::string& s = value.asString();
            // Only these spellings count, case included: "yes" or "2" is refused, although the
            // number 2 is true.
            if (s == "YES" || s == "true" || s == "1") return Value(true);
            if (s == "NO" || s == "false" || s == "0") return Value(false);
        }
        return std::nullopt;
    case NSDoubleAttributeType:
        if (value.isNumber()) return Value(value.doubleValue());
        if (value.isString()) {
            if (auto d = doubleFromText(value.asString())) return Value(*d);
        }
        return std::nullopt;
    case NSStringAttributeType:
        if (value.isString()) return value;
        if (value.isNumber()) return Value(value.description());
        return std::nullopt;
    case NSDateAttributeType:
        if (value.isDate()) return value;
        if (value.isNumber()) return Value(Date{value.doubleValue()});
        return std::nullopt;
    case NSBinaryDataAttributeType:
        if (value.isBytes()) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

Value NSAttributeDescription::fromColumn(const Value& column) const {
    if (column.isNone()) return Value();
    switch (type_) {
    case NSBooleanAttributeType: return Value(column.doubleValue() != 0);
    // Dates are stored as a plain REAL number, so the column's value alone does not tell that it
    // is a date; the attribute's type does.
    case NSDateAttributeType: return column.isNumber() ? Value(Date{column.doubleValue()}) : Value();
    case NSDoubleAttributeType: return column.isNumber() ? Value(column.doubleValue()) : column;
    default: {
        // A column written by hand may hold another kind; keep what fits, drop the rest.
        auto coerced = coerce(column);
        return coerced ? *coerced : Value();
    }
    }
}
