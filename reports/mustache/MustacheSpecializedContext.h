#pragma once

// Base of specialised contexts: a subclass of MustacheContext whose pushes make nodes of its
// own class and that may declare managed properties.
//
//     class ReportContext : public MustacheSpecializedContext<ReportContext> {
//     public:
//         static const MustacheManagedPropertyTable& classManagedProperties() {
//             static const MustacheManagedPropertyTable table("ReportContext", nullptr,
//                 {{.name = "count", .typeText = "q"}});
//             return table;
//         }
//         long long count() const { return managedNumber("count").intValue(); }
//         void setCount(long long value) { setManagedValue("count", Value(value)); }
//     };
//
// A class without managed properties leaves classManagedProperties out.

#include <memory>

#include "platform/foundation/Value.h"
#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheManagedPropertyTable.h"

template <class Derived, class Base = MustacheContext>
class MustacheSpecializedContext : public Base {
public:
    static std::shared_ptr<Derived> context() { return std::make_shared<Derived>(); }
    static std::shared_ptr<Derived> contextWithObject(const Value& object) {
        Derived prototype;
        return std::static_pointer_cast<Derived>(MustacheContext::contextWithObjectIn(prototype, object));
    }
    static std::shared_ptr<Derived> contextWithProtectedObject(const Value& object) {
        return std::static_pointer_cast<Derived>(context()->contextByAddingProtectedObject(object));
    }
    static std::shared_ptr<Derived> contextWithTagDelegate(const Value& tagDelegate) {
        return std::static_pointer_cast<Derived>(context()->contextByAddingTagDelegate(tagDelegate));
    }

    MustacheContextPtr newEmptyContext() const override { return std::make_shared<Derived>(); }
    bool isKindOfMyClass(const MustacheContext& other) const override {
        return dynamic_cast<const Derived*>(&other) != nullptr;
    }
    const MustacheManagedPropertyTable* managedProperties() const override {
        if constexpr (requires { Derived::classManagedProperties(); }) return &Derived::classManagedProperties();
        else return Base::managedProperties();
    }

protected:
    // A managed property's value as its reader answers it (for numbers read with intValue,
    // doubleValue or boolValue; absent reads as 0).
    Value managedNumber(const std::string& name) const { return this->managedValue(name); }
    Value managedObject(const std::string& name) const { return this->managedValue(name); }
};
