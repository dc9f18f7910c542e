#pragma once

// Appearance defaults per class: "every navigation bar gets this bar tint", "bar button
// items inside navigation bars get these title attributes". A default set here is applied
// to an object of that class (or a subclass) once, when it first reaches a window (a bar
// button item: when its bar makes its view), unless the property was set on the object
// itself before. Later settings replace earlier ones for the same class, property and
// container. Main thread only.

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/foundation/Object.h"

class UIView;

class UIAppearance {
public:
    template <class T>
    static void set(const std::string& property, std::function<void(T&)> apply) {
        add(typeid(T), property, typeid(void), matcher<T>(), wrap<T>(std::move(apply)), nullptr);
    }

    // Only for objects inside a view of class Container.
    template <class T, class Container>
    static void setWhenContainedIn(const std::string& property, std::function<void(T&)> apply) {
        add(typeid(T), property, typeid(Container), matcher<T>(), wrap<T>(std::move(apply)),
            [](const UIView* v) { return dynamic_cast<const Container*>(v) != nullptr; });
    }

    // Whether a default is set for exactly this class, property and container.
    template <class T>
    static bool isSet(const std::string& property) {
        return has(typeid(T), property, typeid(void));
    }
    template <class T, class Container>
    static bool isSetWhenContainedIn(const std::string& property) {
        return has(typeid(T), property, typeid(Container));
    }

    // Applies the matching defaults; `container` is where containment is looked for (the
    // object itself when it is a view, else the view that holds it), walking up superviews.
    static void apply(Object& object, const UIView* container,
                      const std::function<bool(const std::string&)>& isExplicitlySet);
    static void apply(UIView& view);
    // Forgets every default (tests).
    static void reset();

private:
    using Matcher = std::function<bool(Object&)>;
    using Apply = std::function<void(Object&)>;
    using ContainerMatcher = std::function<bool(const UIView*)>;

    template <class T>
    static Matcher matcher() {
        return [](Object& o) { return dynamic_cast<T*>(&o) != nullptr; };
    }
    template <class T>
    static Apply wrap(std::function<void(T&)> apply) {
        return [apply = std::move(apply)](Object& o) { apply(dynamic_cast<T&>(o)); };
    }
    static void add(std::type_index type, const std::string& property, std::type_index container, Matcher matches,
                    Apply apply, ContainerMatcher containerMatches);
    static bool has(std::type_index type, const std::string& property, std::type_index container);
};
