#pragma once

// A class named as data ("the row view class", "the class named by a description's type"):
// a name plus a factory. Two classes are equal when their names are equal.
//
//     Class<RowViewContoller> rows = Class<RowViewContoller>::of<GridRowViewController>();
//     std::shared_ptr<RowViewContoller> controller = rows.create();
//
// Classes that register (registerClass) can be looked up by name with NSClassFromString. A
// class of a higher layer, or one registered later, is named by its name alone
// (Class<T>::named): it is looked up each time it is used.
// isKindOfClass<T>(object) is the platform's isKindOfClass: as a dynamic cast.
// isSubclassOfClass relates two classes without an instance of either.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class PropertyTable;

template <class T = Object>
class Class;

// The registered class of that name; Nil when none registered it.
Class<Object> NSClassFromString(std::string_view name);

// How a class tells its derivation (Class::isSubclassOfClass): it throws a null pointer of
// itself, and tells whether its handler catches what another class throws.
struct ClassDerivation {
    void (*throwNullInstance)() = nullptr;
    bool (*catchesNullInstanceOf)(void (*thrower)()) = nullptr;
};

template <class T>
class Class {
public:
    using Factory = std::function<std::shared_ptr<T>()>;

    // Nil: no class.
    Class() = default;

    // The class U (T or a subclass of it), named by its C++ name unless `name` says otherwise,
    // made with `factory`, or with U's default constructor when none is given.
    template <class U>
    static Class of(std::string name = {}, std::function<std::shared_ptr<U>()> factory = {}) {
        static_assert(std::is_base_of_v<T, U>, "Class<T>::of<U> needs U derived from T");
        Class c;
        auto data = std::make_shared<Data>();
        data->name = name.empty() ? Object::classNameOfType(typeid(U)) : std::move(name);
        if (factory) {
            data->factory = [factory = std::move(factory)]() -> std::shared_ptr<T> { return factory(); };
        } else if constexpr (std::is_default_constructible_v<U> && !std::is_abstract_v<U>) {
            data->factory = []() -> std::shared_ptr<T> { return std::make_shared<U>(); };
        }
        data->isKind = [](const T& object) {
            if constexpr (std::is_same_v<T, U>) return true;
            else if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const U*>(&object) != nullptr;
            else return false;
        };
        if constexpr (requires { U::classProperties(); }) data->properties = &U::classProperties;
        // C++ keeps no list of a class's bases at run time. A thrown U* is caught by a handler
        // for any public base of U, which is the one test of derivation the language offers
        // without an instance.
        data->derivation.throwNullInstance = [] { throw static_cast<U*>(nullptr); };
        data->derivation.catchesNullInstanceOf = [](void (*thrower)()) {
            try {
                thrower();
            } catch (U*) {
                return true;
            } catch (...) {
            }
            return false;
        };
        c.data_ = std::move(data);
        return c;
    }

    // The class registered under `name`, looked up at each use. While nobody registered the
    // name, or what is registered there does not make a T, create() answers nullptr and
    // isInstance false; the name stays, for equality and for saying what is missing. T may be
    // any polymorphic type (an interface the registered class also derives from).
    static Class named(std::string name) {
        Class c;
        auto data = std::make_shared<Data>();
        data->name = std::move(name);
        data->byName = true;
        c.data_ = std::move(data);
        return c;
    }

    // A class of a subclass serves where a class of its base is asked for.
    template <class U>
        requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>)
    Class(const Class<U>& narrower) {
        if (!narrower) return;
        if (narrower.isNamed()) {
            *this = named(narrower.name());
            return;
        }
        auto data = std::make_shared<Data>();
        data->name = narrower.name();
        data->factory = [narrower]() -> std::shared_ptr<T> { return narrower.create(); };
        data->isKind = [narrower](const T& object) {
            const U* u = dynamic_cast<const U*>(&object);
            return u && narrower.isInstance(*u);
        };
        data->properties = narrower.propertiesFunction();
        data->derivation = narrower.data_->derivation;
        data_ = std::move(data);
    }

    explicit operator bool() const { return data_ != nullptr; }
    // The class's name; empty for Nil.
    const std::string& name() const {
        static const std::string none;
        return data_ ? data_->name : none;
    }
    // Made by named: looked up at each use.
    bool isNamed() const { return data_ && data_->byName; }
    // Whether the class can be used now: false for Nil and for a named class nobody has
    // registered.
    bool isRegistered() const { return data_ && (!data_->byName || NSClassFromString(data_->name)); }
    // A new instance; nullptr for Nil or a class that cannot be made without arguments.
    std::shared_ptr<T> create() const {
        if (!data_) return nullptr;
        if (data_->byName) return std::dynamic_pointer_cast<T>(NSClassFromString(data_->name).create());
        return data_->factory ? data_->factory() : nullptr;
    }
    // True when `object` is an instance of this class or of one of its subclasses.
    bool isInstance(const T& object) const {
        if (!data_) return false;
        if (data_->byName) {
            const Object* instance = dynamic_cast<const Object*>(&object);
            return instance && NSClassFromString(data_->name).isInstance(*instance);
        }
        return data_->isKind(object);
    }
    // The class's declared properties; nullptr for Nil or a class without a property table.
    const PropertyTable* properties() const {
        PropertiesFunction function = propertiesFunction();
        return function ? &function() : nullptr;
    }

    // The platform's isSubclassOfClass: true when this class is `other` or derives from it
    // publicly. Named classes are looked up; Nil, or a name nobody registered, answers false.
    template <class U>
    bool isSubclassOfClass(const Class<U>& other) const {
        const ClassDerivation mine = derivation();
        const ClassDerivation theirs = other.derivation();
        return mine.throwNullInstance && theirs.catchesNullInstanceOf &&
               theirs.catchesNullInstanceOf(mine.throwNullInstance);
    }

    using PropertiesFunction = const PropertyTable& (*)();
    PropertiesFunction propertiesFunction() const {
        if (!data_) return nullptr;
        return data_->byName ? NSClassFromString(data_->name).propertiesFunction() : data_->properties;
    }

    template <class U>
    friend bool operator==(const Class& a, const Class<U>& b) {
        return a.name() == b.name();
    }

private:
    template <class>
    friend class Class;

    struct Data {
        std::string name;
        Factory factory;
        std::function<bool(const T&)> isKind;
        PropertiesFunction properties = nullptr;
        ClassDerivation derivation;
        // Looked up in the registry by name at each use (named).
        bool byName = false;
    };
    // A named class's is the registered class's.
    ClassDerivation derivation() const {
        if (!data_) return {};
        return data_->byName ? NSClassFromString(data_->name).derivation() : data_->derivation;
    }

    std::shared_ptr<const Data> data_;
};

// NSClassFromString's role: classes registered by name, usually at start-up. Registering a
// name again replaces the earlier class. Answers true so it can initialise a static.
bool registerClass(const Class<Object>& cls);

template <class T>
std::string NSStringFromClass(const Class<T>& cls) {
    return cls.name();
}

// The platform's isKindOfClass: on objects held in any form.
template <class T, class U>
bool isKindOfClass(const U* object) {
    return dynamic_cast<const T*>(object) != nullptr;
}
template <class T, class U>
bool isKindOfClass(const std::shared_ptr<U>& object) {
    return dynamic_cast<const T*>(object.get()) != nullptr;
}
template <class T>
bool isKindOfClass(const Value& value) {
    return value.isObject() && dynamic_cast<const T*>(value.asObject().get()) != nullptr;
}
