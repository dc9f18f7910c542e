#pragma once

// A class's declared properties: one table per class, declared once and chained to the
// superclass's table. Key-value coding (Object::valueForKey and friends), the dictionary
// mapping and JSON all work from it; nothing switches on key names by hand.
//
// Declaring a class's table:
//
//     class Server : public Object {
//     public:
//         static const PropertyTable& classProperties();
//         const PropertyTable& properties() const override { return classProperties(); }
//         ...
//     };
//
//     const PropertyTable& Server::classProperties() {
//         static const PropertyTable table = PropertyTable::declare<Server>(Object::classProperties())
//             .property("name", &Server::name, &Server::setName)        // member functions
//             .property("port", &Server::port_)                         // a data member
//             .property("ssl", &Server::isSsl, &Server::setSsl, {.getter = "isSsl"})
//             .property("count", [](const Server& s) { return s.count(); }, nullptr);  // read-only
//         return table;
//     }
//
// The type text is deduced from the C++ type (see PropertyValueTraits below); a declaration
// may override it (`{.type = "T@\"NSNumber\""}` on a Value member), as well as the custom
// getter and setter names and the retention.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

// How a property holds its value: the platform's retention attribute.
enum class PropertyRetention {
    Assign,  // no attribute (scalars, assign)
    Strong,  // "&"
    Copy,    // "C"
    Weak,    // "W"
};

// What a declaration may say beyond the name and the accessors.
struct PropertyOptions {
    // (Every member has an initializer so that designated initializers stay warning-free.)
    std::string type = {};    // type text replacing the deduced one, e.g. "T@\"NSNumber\""
    std::string getter = {};  // custom getter name (the platform's "G" attribute), e.g. "isHidden"
    std::string setter = {};  // custom setter name ("S" attribute), e.g. "setVisible:"
    std::optional<PropertyRetention> retention = {};
};

struct Property {
    std::string name;
    // The platform's type text: "T" and the type code: T@"NSString", T@, Tq, TQ, Ti, TB, Td, ...
    std::string typeText;
    std::string customGetter;  // empty: the getter is spelled like the property
    std::string customSetter;  // empty: "set" + the name with its first letter upper-cased + ":"
    PropertyRetention retention = PropertyRetention::Assign;
    // The value is a C number: nil cannot be stored and goes to Object::setNilValueForKey.
    bool scalar = false;
    // Reads the value boxed as a Value; empty for a property that cannot be read by key.
    std::function<Value(const Object&)> read;
    // Writes a Value, unboxing and coercing it as the platform does; raises
    // NSInvalidArgumentException for a value the property cannot take. Empty when read-only.
    std::function<void(Object&, const Value&)> write;

    bool isReadOnly() const { return !write; }
    std::string getterName() const;
    std::string setterName() const;
    // The platform's full attribute text, e.g. T@"NSString",&,N or TB,R,GisHidden,N.
    std::string attributes() const;
};

template <class C>
class PropertyTableBuilder;

class PropertyTable {
public:
    // Starts the table of class C, chained to its superclass's table.
    template <class C>
    static PropertyTableBuilder<C> declare(const PropertyTable& superclass);
    // A table of its own, with no superclass (the root class's).
    explicit PropertyTable(std::string className, const PropertyTable* superclass = nullptr);

    const std::string& className() const { return className_; }
    const PropertyTable* superclass() const { return superclass_; }
    // The properties this class declares itself, in declaration order.
    const std::vector<Property>& ownProperties() const { return own_; }

    // Declared by this class itself.
    const Property* findOwn(std::string_view name) const;
    // Declared by this class or one of its superclasses (the nearest declaration wins).
    const Property* find(std::string_view name) const;
    // The property, here or in a superclass, whose getter is spelled `getter`.
    const Property* findByGetter(std::string_view getter) const;
    // The property, here or in a superclass, whose setter is spelled `setter` ("setName:").
    const Property* findBySetter(std::string_view setter) const;

    // A new instance made without arguments; nullptr when the class cannot be made so.
    std::shared_ptr<Object> newInstance() const { return factory_ ? factory_() : nullptr; }

private:
    template <class C>
    friend class PropertyTableBuilder;

    std::string className_;
    const PropertyTable* superclass_ = nullptr;
    std::vector<Property> own_;
    std::function<std::shared_ptr<Object>()> factory_;
};

// Raises NSInvalidArgumentException for a value that a property cannot take.
[[noreturn]] void raiseInvalidPropertyValue(const Object& object, const std::string& key, const std::string& typeText,
                                            const Value& value);

// ----- How each C++ type maps onto a property -----
//
// typeText()  the platform's type text       retention   default retention
// scalar      a C number (nil not storable)  toValue()   boxes the value
// fromValue() unboxes a Value; std::nullopt when the value is of a kind the property cannot take
//
// C numbers follow the platform's unboxing: a number converts as C does, a string is read by
// its leading number for i, q, B, f and d (the accessors a string answers), every other kind
// is refused. Object-typed properties take nil and null as "no value".

template <class T, class Enable = void>
struct PropertyValueTraits;

namespace property_detail {

template <class T>
constexpr char scalarTypeCode() {
    if constexpr (std::is_same_v<T, bool>) return 'B';
    else if constexpr (std::is_same_v<T, float>) return 'f';
    else if constexpr (std::is_floating_point_v<T>) return 'd';
    else if constexpr (std::is_same_v<T, char16_t>) return 'S';
    else if constexpr (std::is_same_v<T, char32_t>) return 'I';
    else if constexpr (std::is_signed_v<T>) return sizeof(T) == 1 ? 'c' : sizeof(T) == 2 ? 's' : sizeof(T) == 4 ? 'i' : 'q';
    else return sizeof(T) == 1 ? 'C' : sizeof(T) == 2 ? 'S' : sizeof(T) == 4 ? 'I' : 'Q';
}

// Unboxes a number or string as the platform's accessor of that type code would.
std::optional<std::int64_t> signedFromValue(const Value& value, char code);
std::optional<std::uint64_t> unsignedFromValue(const Value& value, char code);
std::optional<double> doubleFromValue(const Value& value, char code);
std::optional<bool> boolFromValue(const Value& value);

// Lenient reading for number objects (T@"NSNumber"): numbers and numeric strings.
bool isNumberLike(const Value& value);

std::string objectTypeText(const std::type_info& type);

}  // namespace property_detail

template <class T>
struct PropertyValueTraits<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
    static constexpr bool scalar = true;
    static constexpr PropertyRetention retention = PropertyRetention::Assign;
    static std::string typeText() { return std::string("T") + property_detail::scalarTypeCode<T>(); }
    static Value toValue(T v) {
        if constexpr (std::is_same_v<T, bool>) return Value(v);
        else if constexpr (std::is_floating_point_v<T>) return Value(double(v));
        else if constexpr (std::is_signed_v<T>) return Value(static_cast<long long>(v));
        else return Value(static_cast<unsigned long long>(v));
    }
    static std::optional<T> fromValue(const Value& v) {
        constexpr char code = property_detail::scalarTypeCode<T>();
        if constexpr (std::is_same_v<T, bool>) {
            return property_detail::boolFromValue(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            auto d = property_detail::doubleFromValue(v, code);
            return d ? std::optional<T>(T(*d)) : std::nullopt;
        } else if constexpr (std::is_signed_v<T>) {
            auto i = property_detail::signedFromValue(v, code);
            return i ? std::optional<T>(static_cast<T>(*i)) : std::nullopt;
        } else {
            auto u = property_detail::unsignedFromValue(v, code);
            return u ? std::optional<T>(static_cast<T>(*u)) : std::nullopt;
        }
    }
};

template <>
struct PropertyValueTraits<Value> {
    static constexpr bool scalar = false;
    static constexpr PropertyRetention retention = PropertyRetention::Strong;
    static std::string typeText() { return "T@"; }
    static Value toValue(const Value& v) { return v; }
    static std::optional<Value> fromValue(const Value& v) { return v; }
};

// A string that cannot be nil: nil and null store "", a number stores its text.
template <>
struct PropertyValueTraits<std::string> {
    static constexpr bool scalar = false;
    static constexpr PropertyRetention retention = PropertyRetention::Strong;
    static std::string typeText() { return "T@\"NSString\""; }
    static Value toValue(const std::string& v) { return Value(v); }
    static std::optional<std::string> fromValue(const Value& v) {
        if (v.isString()) return v.asString();
        if (v.isNumber()) return v.description();
        if (v.isNone()) return std::string();
        return std::nullopt;
    }
};

namespace property_detail {

// Collections and plain values that have one Value kind: nil and null store the empty value.
template <class T, Value::Type kind>
struct PlainTraits {
    static constexpr bool scalar = false;
    static constexpr PropertyRetention retention = PropertyRetention::Strong;
    static Value toValue(const T& v) { return Value(v); }
    static std::optional<T> fromValue(const Value& v) {
        if (v.isNone()) return T{};
        if (v.type() != kind) return std::nullopt;
        if constexpr (kind == Value::Type::Array) return v.asArray();
        else if constexpr (kind == Value::Type::Dictionary) return v.asDictionary();
        else if constexpr (kind == Value::Type::Date) return v.asDate();
        else return v.asBytes();
    }
};

}  // namespace property_detail

template <>
struct PropertyValueTraits<Array> : property_detail::PlainTraits<Array, Value::Type::Array> {
    static std::string typeText() { return "T@\"NSArray\""; }
};
template <>
struct PropertyValueTraits<Dictionary> : property_detail::PlainTraits<Dictionary, Value::Type::Dictionary> {
    static std::string typeText() { return "T@\"NSDictionary\""; }
};
template <>
struct PropertyValueTraits<Date> : property_detail::PlainTraits<Date, Value::Type::Date> {
    static std::string typeText() { return "T@\"NSDate\""; }
};
template <>
struct PropertyValueTraits<Bytes> : property_detail::PlainTraits<Bytes, Value::Type::Bytes> {
    static std::string typeText() { return "T@\"NSData\""; }
};

// A value that may be nil. A C number inside makes a number object (T@"NSNumber"), which
// also takes numeric strings leniently.
template <class T>
struct PropertyValueTraits<std::optional<T>> {
    using Inner = PropertyValueTraits<T>;
    static constexpr bool scalar = false;
    static constexpr PropertyRetention retention = PropertyRetention::Strong;
    static std::string typeText() {
        if constexpr (std::is_arithmetic_v<T>) return "T@\"NSNumber\"";
        else return Inner::typeText();
    }
    static Value toValue(const std::optional<T>& v) { return v ? Inner::toValue(*v) : Value(); }
    static std::optional<std::optional<T>> fromValue(const Value& v) {
        if (v.isNone()) return std::optional<std::optional<T>>(std::in_place);
        if constexpr (std::is_arithmetic_v<T>) {
            if (!property_detail::isNumberLike(v)) return std::nullopt;
            if constexpr (std::is_same_v<T, bool>) return std::optional<T>(v.boolValue());
            else if constexpr (std::is_floating_point_v<T>) return std::optional<T>(T(v.doubleValue()));
            else if constexpr (std::is_signed_v<T>) return std::optional<T>(static_cast<T>(v.intValue()));
            else return std::optional<T>(static_cast<T>(v.isUnsigned() ? v.asUnsigned() : std::uint64_t(v.intValue())));
        } else {
            auto inner = Inner::fromValue(v);
            if (!inner) return std::nullopt;
            return std::optional<T>(std::move(*inner));
        }
    }
};

template <class T>
struct PropertyValueTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr bool scalar = false;
    static constexpr PropertyRetention retention = PropertyRetention::Strong;
    static std::string typeText() { return property_detail::objectTypeText(typeid(T)); }
    static Value toValue(const std::shared_ptr<T>& v) { return Value(std::shared_ptr<Object>(v)); }
    static std::optional<std::shared_ptr<T>> fromValue(const Value& v) {
        if (v.isNone()) return std::shared_ptr<T>();
        auto object = v.asObjectOf<T>();
        if (!object) return std::nullopt;
        return object;
    }
};

template <class T>
struct PropertyValueTraits<std::weak_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr bool scalar = false;
    static constexpr PropertyRetention retention = PropertyRetention::Weak;
    static std::string typeText() { return property_detail::objectTypeText(typeid(T)); }
    static Value toValue(const std::weak_ptr<T>& v) { return Value(std::shared_ptr<Object>(v.lock())); }
    static std::optional<std::weak_ptr<T>> fromValue(const Value& v) {
        if (v.isNone()) return std::weak_ptr<T>();
        auto object = v.asObjectOf<T>();
        if (!object) return std::nullopt;
        return std::weak_ptr<T>(object);
    }
};

// A block: known to introspection, but not a value key-value coding can carry. It reads as
// nil and only nil (or null) can be written, which clears it.
template <class Signature>
struct PropertyValueTraits<std::function<Signature>> {
    static constexpr bool scalar = false;
    static constexpr PropertyRetention retention = PropertyRetention::Copy;
    static std::string typeText() { return "T@?"; }
    static Value toValue(const std::function<Signature>&) { return Value(); }
    static std::optional<std::function<Signature>> fromValue(const Value& v) {
        if (v.isNone()) return std::function<Signature>();
        return std::nullopt;
    }
};

// ----- The builder -----

template <class C>
class PropertyTableBuilder {
    static_assert(std::is_base_of_v<Object, C>, "property tables belong to classes derived from Object");

    template <class Getter>
    using GetterResult = std::remove_cvref_t<typename std::conditional_t<std::is_invocable_v<Getter, const C&>,
                                                                          std::invoke_result<Getter, const C&>,
                                                                          std::invoke_result<Getter, C&>>::type>;

public:
    explicit PropertyTableBuilder(const PropertyTable& superclass)
        : table_(Object::classNameOfType(typeid(C)), &superclass) {
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
            table_.factory_ = [] { return std::shared_ptr<Object>(std::make_shared<C>()); };
        }
    }

    // A property read through `getter` (a const member function or a callable taking
    // const C&) and written through `setter` (a member function or a callable taking C& and
    // the value), or read-only when `setter` is nullptr.
    template <class Getter, class Setter>
    PropertyTableBuilder& property(std::string name, Getter getter, Setter setter, PropertyOptions options = {}) {
        using T = GetterResult<Getter>;
        using Traits = PropertyValueTraits<T>;
        Property p;
        p.name = std::move(name);
        p.typeText = options.type.empty() ? Traits::typeText() : std::move(options.type);
        p.customGetter = std::move(options.getter);
        p.customSetter = std::move(options.setter);
        p.retention = options.retention.value_or(Traits::retention);
        p.scalar = Traits::scalar;
        p.read = [getter](const Object& object) -> Value {
            const C& self = static_cast<const C&>(object);
            if constexpr (std::is_invocable_v<Getter, const C&>) {
                return Traits::toValue(std::invoke(getter, self));
            } else {
                return Traits::toValue(std::invoke(getter, const_cast<C&>(self)));
            }
        };
        if constexpr (!std::is_null_pointer_v<Setter>) {
            p.write = [setter, key = p.name, typeText = p.typeText](Object& object, const Value& value) {
                auto converted = Traits::fromValue(value);
                if (!converted) raiseInvalidPropertyValue(object, key, typeText, value);
                std::invoke(setter, static_cast<C&>(object), std::move(*converted));
            };
        }
        table_.own_.push_back(std::move(p));
        return *this;
    }

    // A property stored in a data member, read and written directly.
    template <class T>
        requires(!std::is_function_v<T>)
    PropertyTableBuilder& property(std::string name, T C::*member, PropertyOptions options = {}) {
        return property(
            std::move(name), [member](const C& self) -> const T& { return self.*member; },
            [member](C& self, T value) { self.*member = std::move(value); }, std::move(options));
    }

    operator PropertyTable() const { return table_; }

private:
    PropertyTable table_;
};

template <class C>
PropertyTableBuilder<C> PropertyTable::declare(const PropertyTable& superclass) {
    return PropertyTableBuilder<C>(superclass);
}
