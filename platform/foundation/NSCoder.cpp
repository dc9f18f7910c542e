/*
 * Stores values under string keys in one dictionary and reads them back by type. Encoding sets
 * entries in that dictionary; decoding checks the type found and answers a default or std::nullopt
 * for a missing or unsuitable entry, never raising for it here. Errors are nested: a second coder
 * fills a dictionary of its own, which becomes one entry of the outer archive.
 */
#include "platform/foundation/NSCoder.h"

#include <cmath>
#include <limits>

namespace {

// The keys under which the platform archives an error.
constexpr const char* domainKey = "NSDomain";
constexpr const char* codeKey = "NSCode";
constexpr const char* userInfoKey = "NSUserInfo";

}  // namespace

void NSCoder::encodeObject(const Value& object, const std::string& key) {
    // Nil leaves no entry, and an entry already under the key stays as it was.
    if (object.isNil()) return;
    archive_.set(key, object);
}

void NSCoder::encodeObject(const NSError& error, const std::string& key) {
    // The nested dictionary keeps the error's three fixed keys apart from the caller's keys, so
    // several errors fit in one archive under different keys.
    NSCoder nested;
    nested.encodeObject(Value(error.domain()), domainKey);
    nested.encodeInt64(error.code(), codeKey);
    nested.encodeObject(Value(error.userInfo()), userInfoKey);
    archive_.set(key, Value(std::move(nested.archive_)));
}

void NSCoder::encodeInt64(std::int64_t value, const std::string& key) { archive_.set(key, Value(static_cast<long long>(value))); }

void NSCoder::encodeDouble(double value, const std::string& key) { archive_.set(key, Value(value)); }

void NSCoder::encodeBool(bool value, const std::string& key) { archive_.set(key, Value(value)); }

std::optional<std::string> NSCoder::decodeStringForKey(const std::string& key) const {
    const Value& value = archive_.get(key);
    if (!value.isString()) return std::nullopt;
    return value.asString();
}

// 0 stands for a missing entry and for one that does not fit, so a caller cannot tell these from a
// stored 0.
std::int64_t NSCoder::decodeInt64ForKey(const std::string& key) const {
    const Value& value = archive_.get(key);
    switch (value.type()) {
    case Value::Type::Integer: return value.asInteger();
    case Value::Type::Unsigned:
        // An unsigned value above the signed maximum would turn negative if converted, so it
        // answers 0.
        return value.asUnsigned() > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? 0 : std::int64_t(value.asUnsigned());
    case Value::Type::Bool: return value.asBool() ? 1 : 0;
    case Value::Type::Double: {
        // Only a whole number the type holds; anything else would be undefined to convert.
        const double number = value.asDouble();
        // NaN fails the first test, as it equals nothing, and infinity fails the range. The upper
        // bound is excluded because 2^63 is one more than the type holds, while -2^63 still fits.
        // So 3.0 gives 3 and 3.5 gives 0.
        if (!(std::trunc(number) == number) || number < -0x1p63 || number >= 0x1p63) return 0;
        return std::int64_t(number);
    }
    default: return 0;
    }
}

double NSCoder::decodeDoubleForKey(const std::string& key) const {
    const Value& value = archive_.get(key);
    // A string of digits is not converted; it answers 0 like a missing entry.
    return value.isNumber() ? value.doubleValue() : 0;
}

bool NSCoder::decodeBoolForKey(const std::string& key) const {
    const Value& value = archive_.get(key);
    return value.isNumber() && value.boolValue();
}

std::optional<NSCoder> NSCoder::decoderForKey(const std::string& key) const {
    const Value& value = archive_.get(key);
    if (!value.isDictionary()) return std::nullopt;
    return NSCoder(value.asDictionary());
}

std::optional<NSError> NSCoder::decodeErrorForKey(const std::string& key) const {
    const auto nested = decoderForKey(key);
    if (!nested) return std::nullopt;
    const auto domain = nested->decodeStringForKey(domainKey);
    // The domain is the one part an error cannot do without; a missing code becomes 0 and a
    // missing user info an empty dictionary.
    if (!domain) return std::nullopt;
    const Value& userInfo = nested->decodeObjectForKey(userInfoKey);
    return NSError(*domain, nested->decodeInt64ForKey(codeKey), userInfo.isDictionary() ? userInfo.asDictionary() : Dictionary());
}
