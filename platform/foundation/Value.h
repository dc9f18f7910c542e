#pragma once

// The one dynamic value of the program: what the platform calls id, NSNumber, NSString,
// NSArray, NSDictionary, NSDate, NSData and NSNull, and what JSON holds.
//
// Nil (no value at all) and Null (the null marker that sits inside collections and JSON)
// are different: a dictionary's missing key answers Nil, a key holding JSON null answers Null.
// Integer, unsigned and double stay apart; a boolean stays a boolean.
//
// Arrays and dictionaries are shared until written (copy on write), so passing a parsed
// reply around is cheap.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

class Object;
class Value;
class NSError;

// The shared Nil that reads through missing entries refer to.
const Value& nilValue();

// A point in time, seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double secondsSince1970 = 0;
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

using Bytes = std::vector<std::uint8_t>;
using Array = std::vector<Value>;

class Dictionary;

class Value {
public:
    enum class Type { Nil, Null, Bool, Integer, Unsigned, Double, String, Date, Bytes, Array, Dictionary, Object };

    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(NullTag) : storage_(NullTag{}) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(std::int64_t(i)) {}
    Value(long i) : storage_(std::int64_t(i)) {}
    Value(long long i) : storage_(std::int64_t(i)) {}
    Value(unsigned u) : storage_(std::uint64_t(u)) {}
    Value(unsigned long u) : storage_(std::uint64_t(u)) {}
    Value(unsigned long long u) : storage_(std::uint64_t(u)) {}
    Value(double d) : storage_(d) {}
    Value(const char* s) : storage_(std::string(s ? s : "")) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(::Date d) : storage_(d) {}
    Value(::Bytes b) : storage_(std::make_shared<::Bytes>(std::move(b))) {}
    Value(::Array a) : storage_(std::make_shared<::Array>(std::move(a))) {}
    Value(::Dictionary d);
    Value(std::shared_ptr<Object> o);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o) : Value(std::shared_ptr<Object>(std::move(o))) {}

    static Value null() { return Value(NullTag{}); }
    static Value array(std::initializer_list<Value> items = {}) { return Value(::Array(items)); }
    static Value dictionary(std::initializer_list<std::pair<std::string, Value>> entries = {});

    Type type() const { return Type(storage_.index()); }
    bool isNil() const { return type() == Type::Nil; }
    bool isNull() const { return type() == Type::Null; }
    // Nil or Null: "no value" in either form.
    bool isNone() const { return isNil() || isNull(); }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isUnsigned() const { return type() == Type::Unsigned; }
    bool isDouble() const { return type() == Type::Double; }
    // Any NSNumber: bool, integer, unsigned or double.
    bool isNumber() const;
    bool isString() const { return type() == Type::String; }
    bool isDate() const { return type() == Type::Date; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }

    explicit operator bool() const { return !isNil(); }

    // Exact accessors: precondition is the matching type (checked; a mismatch throws
    // std::bad_variant_access).
    bool asBool() const { return std::get<bool>(storage_); }
    std::int64_t asInteger() const { return std::get<std::int64_t>(storage_); }
    std::uint64_t asUnsigned() const { return std::get<std::uint64_t>(storage_); }
    double asDouble() const { return std::get<double>(storage_); }
    const std::string& asString() const { return std::get<std::string>(storage_); }
    ::Date asDate() const { return std::get<::Date>(storage_); }
    const ::Bytes& asBytes() const { return *std::get<std::shared_ptr<::Bytes>>(storage_); }
    const ::Array& asArray() const { return *std::get<std::shared_ptr<::Array>>(storage_); }
    const ::Dictionary& asDictionary() const;
    const std::shared_ptr<Object>& asObject() const { return std::get<std::shared_ptr<Object>>(storage_); }
    template <class T>
    std::shared_ptr<T> asObjectOf() const {
        return isObject() ? std::dynamic_pointer_cast<T>(asObject()) : nullptr;
    }

    // Mutable access; detaches a shared array, dictionary or byte buffer first.
    ::Array& mutableArray();
    ::Dictionary& mutableDictionary();
    ::Bytes& mutableBytes();

    // The platform's lenient conversions (NSNumber and NSString intValue, boolValue, ...).
    // Strings are read from their leading number; "YES", "true", "y", "1".."9" are true;
    // Nil and Null read as 0, false and "".
    std::int64_t intValue() const;
    std::uint64_t unsignedValue() const;
    double doubleValue() const;
    bool boolValue() const;
    // Text of a string, a number (its description) or "" for anything else.
    std::string stringValue() const;
    // The platform's description: numbers as printed by NSNumber, arrays and dictionaries in
    // the old property-list style, Null as "<null>", Nil as "(null)".
    std::string description() const;

    // Collection helpers that read through Nil: missing index or key answers Nil.
    std::size_t count() const;
    const Value& operator[](std::size_t index) const;
    const Value& operator[](std::string_view key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    const Value& operator[](int index) const { return index < 0 ? nilValue() : (*this)[std::size_t(index)]; }

    // JSON. Parsing answers Nil and fills `error` on invalid text (including invalid UTF-8
    // and numbers out of range); it never throws.
    static Value fromJSON(std::string_view text, NSError* error = nullptr);
    static Value fromJSON(std::string_view text, std::string* errorText);
    // Compact (for request bodies) or pretty (for files). Fails on invalid UTF-8 and on
    // non-finite numbers: answers std::nullopt and fills the error text.
    std::optional<std::string> toJSON(bool pretty = false, std::string* errorText = nullptr) const;

    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, NullTag, bool, std::int64_t, std::uint64_t, double, std::string, ::Date,
                 std::shared_ptr<::Bytes>, std::shared_ptr<::Array>, std::shared_ptr<::Dictionary>,
                 std::shared_ptr<Object>>
        storage_;

    friend class ValueAccess;
};

// The platform class a value of this type stands for ("NSNumber" for a boolean or a number);
// nullptr for Nil and for an object, whose class is its own.
const char* foundationClassName(Value::Type type);

// A string-keyed dictionary that keeps insertion order.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Pointer to the stored value, or nullptr when the key is absent.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The stored value, or Nil when absent.
    const Value& get(std::string_view key) const;

    // Replaces the value of an existing key in place (keeping its position) or appends.
    void set(std::string key, Value value);
    // Inserts at a position; an existing key is moved there.
    void insert(std::size_t index, std::string key, Value value);
    bool remove(std::string_view key);
    void clear();

    const Entry& at(std::size_t index) const { return entries_.at(index); }
    std::vector<std::string> keys() const;

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }

    friend bool operator==(const Dictionary& a, const Dictionary& b);

private:
    static constexpr std::size_t npos = std::size_t(-1);
    std::size_t indexOf(std::string_view key) const;
    void rebuildIndex() const;

    std::vector<Entry> entries_;
    // Built only for larger dictionaries, where a linear search would cost.
    mutable std::unordered_map<std::string, std::size_t> index_;
    mutable bool indexValid_ = false;
};

inline Value::Value(::Dictionary d) : storage_(std::make_shared<::Dictionary>(std::move(d))) {}

inline Value Value::dictionary(std::initializer_list<std::pair<std::string, Value>> entries) {
    return Value(::Dictionary(entries));
}

inline const ::Dictionary& Value::asDictionary() const { return *std::get<std::shared_ptr<::Dictionary>>(storage_); }
