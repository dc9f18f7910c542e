#pragma once

// A class's actions by name: what the platform does with a selector kept as data ("onSave:",
// "determineChildScreen:"). One table per class, declared once and chained to the superclass's
// table, as PropertyTable does for properties. Absent from the table means "does not respond".
//
// Declaring a class's table:
//
//     class FormController : public Object {
//     public:
//         static const ActionTable& classActions();
//         const ActionTable& actions() const override { return classActions(); }
//         void onSave(const Value& sender);
//         Value titleFor(const Value& item);
//     };
//
//     const ActionTable& FormController::classActions() {
//         static const ActionTable table = ActionTable::declare<FormController>(Object::classActions())
//             .action("onSave:", &FormController::onSave)       // void(const Value&)
//             .action("titleFor:", &FormController::titleFor)   // Value(const Value&)
//             .action("refresh", &FormController::refresh);      // void() or Value()
//         return table;
//     }
//
// Calling by name: respondsToSelector(object, "onSave:") and performSelector(object, "onSave:",
// sender). An action receives one Value (the sender, or the hook's argument) and answers a Value
// (Nil for void actions). Subclasses override an action by declaring the same name again, or
// simply by overriding the virtual member function the base class declared.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class ActionTable {
public:
    using Function = std::function<Value(Object& target, const Value& argument)>;

    struct Action {
        std::string name;
        Function perform;
    };

    template <class C>
    class Builder;

    // Starts the table of class C, chained to its superclass's table.
    template <class C>
    static Builder<C> declare(const ActionTable& superclass);
    // A table of its own, with no superclass (the root class's).
    explicit ActionTable(std::string className, const ActionTable* superclass = nullptr)
        : className_(std::move(className)), superclass_(superclass) {}

    const std::string& className() const { return className_; }
    const ActionTable* superclass() const { return superclass_; }
    const std::vector<Action>& ownActions() const { return own_; }

    // Declared by this class or a superclass; the nearest declaration wins.
    const Action* find(std::string_view name) const {
        for (const ActionTable* table = this; table; table = table->superclass_)
            for (const Action& a : table->own_)
                if (a.name == name) return &a;
        return nullptr;
    }
    bool respondsTo(std::string_view name) const { return find(name) != nullptr; }

private:
    std::string className_;
    const ActionTable* superclass_ = nullptr;
    std::vector<Action> own_;
};

template <class C>
class ActionTable::Builder {
public:
    explicit Builder(const ActionTable& superclass) : table_(Object::classNameOfType(typeid(C)), &superclass) {}

    // A member function taking nothing or one Value (or a type a Value converts to by
    // asObjectOf: a shared_ptr of an Object subclass), answering nothing or a Value.
    template <class R, class... A>
    Builder&& action(std::string name, R (C::*member)(A...)) && {
        return std::move(*this).add(std::move(name), adapt<R, A...>(member));
    }
    template <class R, class... A>
    Builder&& action(std::string name, R (C::*member)(A...) const) && {
        return std::move(*this).add(std::move(name), adapt<R, A...>(member));
    }
    // Any callable on the object and its argument.
    Builder&& action(std::string name, std::function<Value(C&, const Value&)> perform) && {
        table_.own_.push_back({std::move(name), [perform = std::move(perform)](Object& target, const Value& argument) {
                                   return perform(static_cast<C&>(target), argument);
                               }});
        return std::move(*this);
    }

    operator ActionTable() && { return std::move(table_); }

private:
    Builder&& add(std::string name, Function perform) && {
        table_.own_.push_back({std::move(name), std::move(perform)});
        return std::move(*this);
    }

    template <class A>
    static decltype(auto) convert(const Value& argument) {
        using Plain = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<Plain, Value>) {
            return (argument);
        } else if constexpr (requires { typename Plain::element_type; }) {
            return argument.template asObjectOf<typename Plain::element_type>();
        } else {
            static_assert(std::is_same_v<Plain, Value>, "an action takes a Value or a shared_ptr of an Object subclass");
        }
    }

    template <class R, class... A, class M>
    static Function adapt(M member) {
        static_assert(sizeof...(A) <= 1, "an action takes at most one argument");
        return [member](Object& target, const Value& argument) -> Value {
            C& self = static_cast<C&>(target);
            if constexpr (std::is_void_v<R>) {
                if constexpr (sizeof...(A) == 0) (self.*member)();
                else (self.*member)(convert<A...>(argument));
                return Value();
            } else {
                if constexpr (sizeof...(A) == 0) return Value((self.*member)());
                else return Value((self.*member)(convert<A...>(argument)));
            }
        };
    }

    ActionTable table_;
};

template <class C>
ActionTable::Builder<C> ActionTable::declare(const ActionTable& superclass) {
    static_assert(std::is_base_of_v<Object, C>, "actions are declared on Object subclasses");
    return Builder<C>(superclass);
}

// The platform's respondsToSelector: for actions kept by name.
inline bool respondsToSelector(const Object& object, std::string_view name) { return object.actions().respondsTo(name); }

// Runs the action named `name` on `object`; Nil when the object does not respond to it.
inline Value performSelector(Object& object, std::string_view name, const Value& argument = Value()) {
    const ActionTable::Action* action = object.actions().find(name);
    return action ? action->perform(object, argument) : Value();
}
