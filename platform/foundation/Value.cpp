/*
 * Carries out the copy-on-write, lenient conversions, printing and comparison of Value, and the
 * ordered Dictionary it can hold. Writers go through the mutable accessors, which detach a shared
 * payload so that other holders do not see the change. Dictionary keeps its entries in a vector
 * and, once there are enough of them, finds positions through a hash index that a lookup builds
 * and a shift of positions invalidates. Reads of a missing index or key end at the one shared Nil,
 * so they can be chained. Printing of collections recurses through the describe helpers, which
 * share one output string.
 */
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/foundation/Object.h"

namespace {

// Above this size a dictionary keeps a hash index; below it a linear scan is faster.
constexpr std::size_t kIndexThreshold = 16;

// Gives a payload that this holder alone owns: a null pointer gets an empty one, and one with
// other holders is copied first. The copy is one level deep. Collections inside a copied array
// stay shared and are detached in turn when they are written.
template <class T>
T& detach(std::shared_ptr<T>& shared) {
    if (!shared) {
        shared = std::make_shared<T>();
    } else if (shared.use_count() > 1) {
        shared = std::make_shared<T>(*shared);
    }
    return *shared;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// NSString's reading of a leading integer: blanks, a sign, digits; saturates.
std::int64_t leadingInteger(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::uint64_t magnitude = 0;
    // The lowest int64 has a magnitude one greater than the highest, so the limit depends on the
    // sign.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const unsigned digit = unsigned(s[i] - '0');
        // Asks whether magnitude * 10 + digit would pass the limit without computing it, as that
        // could wrap. For a positive number at 922337203685477580, a 7 still fits because (limit -
        // 7) / 10 is that same number; an 8 gives one less and saturates.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // Negating 2^63 after the cast would overflow, so the minimum is returned directly.
    if (negative) return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(magnitude);
    return std::int64_t(magnitude);
}

double leadingDouble(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // from_chars refuses a leading '+'.
    std::string_view text(s.data() + start, s.size() - start);
    bool plus = !text.empty() && text[0] == '+';
    if (plus) text.remove_prefix(1);
    double result = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (ec == std::errc::result_out_of_range) {
        return (!text.empty() && text[0] == '-') ? -HUGE_VAL : HUGE_VAL;
    }
    // Text with no number at the front reads as 0. What follows a number is ignored: "3.5kg" gives
    // 3.5.
    if (ec != std::errc()) return 0;
    (void)ptr;
    return result;
}

std::int64_t clampToInt64(double d) {
    if (std::isnan(d)) return 0;
    // As a double this literal is 2^63, the first value too large for int64. Casting it or
    // anything beyond is undefined behaviour, so NaN and both bounds are dealt with before the
    // cast.
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(d);
}

std::string formatDouble(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 0.1 gives "0.1" and 3.0 gives "3".
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, ec == std::errc() ? ptr : buffer);
}

bool needsQuotes(const std::string& s) {
    // Unquoted, an empty string would leave nothing to see, as in "key = ;".
    if (s.empty()) return true;
    // Unsigned, because isalnum is undefined for negative values and because the test for 0x80 and
    // above lets the bytes of non-ASCII characters go unquoted.
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '_' || c == '$' || c == '.' || c == '/' || c == ':' || c == '-' || c >= 0x80))
            return true;
    }
    return false;
}

std::string quotedForDescription(const std::string& s) {
    if (!needsQuotes(s)) return s;
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

void describe(const Value& v, int indent, std::string& out);

// Strings are quoted only inside a collection; Value::description returns a lone string as it is.
// Elements therefore come through here and not straight to describe.
void describeNested(const Value& v, int indent, std::string& out) {
    if (v.isString()) {
        out += quotedForDescription(v.asString());
    } else {
        describe(v, indent, out);
    }
}

// The caller has already placed the opening bracket, so only the inner lines and the closing
// bracket are padded here, by four spaces a level.
void describe(const Value& v, int indent, std::string& out) {
    const std::string pad(std::size_t(indent) * 4, ' ');
    const std::string inner(std::size_t(indent + 1) * 4, ' ');
    switch (v.type()) {
    case Value::Type::Array: {
        const Array& a = v.asArray();
        out += "(\n";
        for (std::size_t i = 0; i < a.size(); ++i) {
            out += inner;
            describeNested(a[i], indent + 1, out);
            out += i + 1 < a.size() ? ",\n" : "\n";
        }
        out += pad + ")";
        break;
    }
    case Value::Type::Dictionary: {
        out += "{\n";
        for (const auto& [key, value] : v.asDictionary()) {
            out += inner + quotedForDescription(key) + " = ";
            describeNested(value, indent + 1, out);
            out += ";\n";
        }
        out += pad + "}";
        break;
    }
    // description() hands just arrays and dictionaries back to describe, and both are handled
    // above, so the same value does not bounce between the two.
    default: out += v.description();
    }
}

// Compares as doubles if either side is one, otherwise as integers with care for the sign.
// Booleans count as integers, so true equals both 1 and 1.0.
bool numbersEqual(const Value& a, const Value& b) {
    auto kind = [](const Value& v) {
        switch (v.type()) {
        case Value::Type::Double: return 2;
        case Value::Type::Unsigned: return 1;
        default: return 0;
        }
    };
    const int ka = kind(a), kb = kind(b);
    if (ka == 2 || kb == 2) return a.doubleValue() == b.doubleValue();
    if (ka == 1 && kb == 1) return a.unsignedValue() == b.unsignedValue();
    if (ka == 1 || kb == 1) {
        const Value& u = ka == 1 ? a : b;
        const Value& s = ka == 1 ? b : a;
        // The sign is tested first: cast to unsigned, -1 would equal 18446744073709551615.
        return s.intValue() >= 0 && std::uint64_t(s.intValue()) == u.unsignedValue();
    }
    return a.intValue() == b.intValue();
}

}  // namespace

const Value& nilValue() {
    // Never destroyed: a reply still being read on another thread while the program exits
    // asks for it after static destruction has begun.
    static const Value* nil = new Value();
    return *nil;
}

// ----- Dictionary -----

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) set(e.first, e.second);
}

void Dictionary::rebuildIndex() const {
    index_.clear();
    index_.reserve(entries_.size());
    // The index maps keys to positions in entries_, so any operation that shifts entries has to
    // reset indexValid_.
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    indexValid_ = true;
}

// Answers the key's position or npos. A lookup in a const dictionary may build the index here,
// which is why index_ and indexValid_ are mutable.
std::size_t Dictionary::indexOf(std::string_view key) const {
    if (entries_.size() < kIndexThreshold) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return i;
        return npos;
    }
    if (!indexValid_) rebuildIndex();
    auto it = index_.find(std::string(key));
    return it == index_.end() ? npos : it->second;
}

// The pointer leads into entries_, so adding or removing entries can leave it dangling.
const Value* Dictionary::find(std::string_view key) const {
    const std::size_t i = indexOf(key);
    return i == npos ? nullptr : &entries_[i].second;
}

Value* Dictionary::find(std::string_view key) {
    const std::size_t i = indexOf(key);
    return i == npos ? nullptr : &entries_[i].second;
}

const Value& Dictionary::get(std::string_view key) const {
    const Value* v = find(key);
    return v ? *v : nilValue();
}

void Dictionary::set(std::string key, Value value) {
    const std::size_t i = indexOf(key);
    if (i != npos) {
        entries_[i].second = std::move(value);
        return;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    // Appending shifts no other entry, so a valid index needs just this one addition. Without a
    // valid one, the next lookup that wants it builds it.
    if (indexValid_) index_.emplace(entries_.back().first, entries_.size() - 1);
}

// The position is counted after the key's old entry is taken out: moving a to 2 in a, b, c first
// leaves b, c and then gives b, c, a. A position past the end appends.
void Dictionary::insert(std::size_t index, std::string key, Value value) {
    const std::size_t existing = indexOf(key);
    if (existing != npos) entries_.erase(entries_.begin() + std::ptrdiff_t(existing));
    index = std::min(index, entries_.size());
    entries_.insert(entries_.begin() + std::ptrdiff_t(index), Entry(std::move(key), std::move(value)));
    indexValid_ = false;
}

bool Dictionary::remove(std::string_view key) {
    const std::size_t i = indexOf(key);
    if (i == npos) return false;
    entries_.erase(entries_.begin() + std::ptrdiff_t(i));
    // Entries behind the removed one have moved down, so the stored positions no longer hold.
    indexValid_ = false;
    return true;
}

void Dictionary::clear() {
    entries_.clear();
    index_.clear();
    indexValid_ = false;
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> result;
    result.reserve(entries_.size());
    for (const auto& e : entries_) result.push_back(e.first);
    return result;
}

// Order does not count. Keys are unique within a dictionary, so equal sizes plus an equal value in
// b for each key of a are enough.
bool operator==(const Dictionary& a, const Dictionary& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
        const Value* other = b.find(key);
        if (!other || !(*other == value)) return false;
    }
    return true;
}

// ----- Value -----

Value::Value(std::shared_ptr<Object> o) {
    // A null pointer stays Nil and does not become an Object, since description and comparison
    // call through asObject() without a check.
    if (o) storage_ = std::move(o);
}

bool Value::isNumber() const {
    switch (type()) {
    case Type::Bool:
    case Type::Integer:
    case Type::Unsigned:
    case Type::Double: return true;
    default: return false;
    }
}

// A value of another type is dropped and replaced by an empty array. The returned reference is
// exclusive only until this Value is copied: the copy shares the payload, so ask again before
// writing more.
Array& Value::mutableArray() {
    if (!isArray()) storage_ = std::make_shared<::Array>();
    return detach(std::get<std::shared_ptr<::Array>>(storage_));
}

Dictionary& Value::mutableDictionary() {
    if (!isDictionary()) storage_ = std::make_shared<::Dictionary>();
    return detach(std::get<std::shared_ptr<::Dictionary>>(storage_));
}

Bytes& Value::mutableBytes() {
    if (!isBytes()) storage_ = std::make_shared<::Bytes>();
    return detach(std::get<std::shared_ptr<::Bytes>>(storage_));
}

std::int64_t Value::intValue() const {
    switch (type()) {
    case Type::Bool: return asBool() ? 1 : 0;
    case Type::Integer: return asInteger();
    // Keeps the bits, so 18446744073709551615 reads as -1, whereas doubles and strings saturate.
    case Type::Unsigned: return std::int64_t(asUnsigned());
    case Type::Double: return clampToInt64(asDouble());
    case Type::String: return leadingInteger(asString());
    default: return 0;
    }
}

std::uint64_t Value::unsignedValue() const {
    switch (type()) {
    case Type::Unsigned: return asUnsigned();
    case Type::Double: {
        const double d = asDouble();
        if (std::isnan(d) || d <= 0) return 0;
        // As a double this literal is 2^64, one past the largest result, so equality has to
        // saturate too.
        if (d >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
        return std::uint64_t(d);
    }
    // Goes through int64: an integer -1 becomes 18446744073709551615, and a string saturates at
    // the int64 bounds first.
    default: return std::uint64_t(intValue());
    }
}

double Value::doubleValue() const {
    switch (type()) {
    case Type::Bool: return asBool() ? 1 : 0;
    case Type::Integer: return double(asInteger());
    case Type::Unsigned: return double(asUnsigned());
    case Type::Double: return asDouble();
    case Type::String: return leadingDouble(asString());
    case Type::Date: return asDate().secondsSince1970;
    default: return 0;
    }
}

bool Value::boolValue() const {
    switch (type()) {
    case Type::Bool: return asBool();
    case Type::Integer: return asInteger() != 0;
    case Type::Unsigned: return asUnsigned() != 0;
    case Type::Double: return asDouble() != 0;
    case Type::String: {
        // Passes over blanks, one sign and leading zeros, then lets the next character decide:
        // "007" is true by its 7, "000" runs out and is false, and "no" is false by its n.
        const std::string& s = asString();
        std::size_t i = 0;
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && s[i] == '0') ++i;
        if (i >= s.size()) return false;
        const char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default: return false;
    }
}

std::string Value::stringValue() const {
    if (isString()) return asString();
    if (isNumber()) return description();
    return "";
}

std::string Value::description() const {
    switch (type()) {
    case Type::Nil: return "(null)";
    case Type::Null: return "<null>";
    case Type::Bool: return asBool() ? "1" : "0";
    case Type::Integer: return std::to_string(asInteger());
    case Type::Unsigned: return std::to_string(asUnsigned());
    case Type::Double: return formatDouble(asDouble());
    case Type::String: return asString();
    case Type::Date: {
        // Rounded down, not toward zero, so that half a second before 1970 prints as 23:59:59 of
        // the day before.
        const double seconds = std::floor(asDate().secondsSince1970);
        std::time_t t = std::time_t(seconds);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char buffer[64];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
        return buffer;
    }
    case Type::Bytes: {
        static const char* hex = "0123456789abcdef";
        std::string out = "<";
        const Bytes& b = asBytes();
        for (std::size_t i = 0; i < b.size(); ++i) {
            // Groups the digits by four bytes: the bytes 1 to 5 print as <01020304 05>.
            if (i && i % 4 == 0) out += ' ';
            out += hex[b[i] >> 4];
            out += hex[b[i] & 15];
        }
        return out + ">";
    }
    case Type::Array:
    case Type::Dictionary: {
        std::string out;
        describe(*this, 0, out);
        return out;
    }
    case Type::Object: return asObject()->description();
    }
    return "";
}

std::size_t Value::count() const {
    switch (type()) {
    case Type::Array: return asArray().size();
    case Type::Dictionary: return asDictionary().size();
    default: return 0;
    }
}

const Value& Value::operator[](std::size_t index) const {
    // A wrong type and an index past the end both answer Nil, so a chain such as v["a"][0] needs
    // no check at each step.
    if (!isArray() || index >= asArray().size()) return nilValue();
    return asArray()[index];
}

const Value& Value::operator[](std::string_view key) const {
    if (!isDictionary()) return nilValue();
    return asDictionary().get(key);
}

bool operator==(const Value& a, const Value& b) {
    // Numbers go first because 1 and 1.0 have different types yet are equal. Past this point
    // different types mean unequal, so Nil does not equal Null.
    if (a.isNumber() && b.isNumber()) return numbersEqual(a, b);
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Value::Type::Nil:
    case Value::Type::Null: return true;
    case Value::Type::String: return a.asString() == b.asString();
    case Value::Type::Date: return a.asDate() == b.asDate();
    case Value::Type::Bytes: return a.asBytes() == b.asBytes();
    case Value::Type::Array: return a.asArray() == b.asArray();
    case Value::Type::Dictionary: return a.asDictionary() == b.asDictionary();
    case Value::Type::Object: return a.asObject()->isEqual(*b.asObject());
    default: return false;
    }
}

const char* foundationClassName(Value::Type type) {
    switch (type) {
    case Value::Type::Null: return "NSNull";
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Unsigned:
    case Value::Type::Double: return "NSNumber";
    case Value::Type::String: return "NSString";
    case Value::Type::Date: return "NSDate";
    case Value::Type::Bytes: return "NSData";
    case Value::Type::Array: return "NSArray";
    case Value::Type::Dictionary: return "NSDictionary";
    case Value::Type::Nil:
    case Value::Type::Object: return nullptr;
    }
    return nullptr;
}
