#pragma once

// Whether class A is class B or derives from it, walking A's chain of superclasses to the
// root. Classes are told by their declared property tables (PropertyTable.h), whose chain is
// the class chain; a class without a table of its own shares its superclass's.

#include <type_traits>

#include "platform/foundation/Class.h"
#include "platform/foundation/PropertyTable.h"

inline bool classInheritsFromClass(const PropertyTable* a, const PropertyTable* b) {
    if (!a || !b) return false;
    for (const PropertyTable* table = a; table; table = table->superclass())
        if (table == b || table->className() == b->className()) return true;
    return false;
}

template <class T, class U>
bool classInheritsFromClass(const Class<T>& a, const Class<U>& b) {
    if (!a || !b) return false;
    if (a.name() == b.name()) return true;
    // B is only found in A's chain by a table of its own.
    const PropertyTable* table = b.properties();
    if (!table || table->className() != b.name()) return false;
    return classInheritsFromClass(a.properties(), table);
}

// The same question asked of two C++ types at compile time.
template <class A, class B>
constexpr bool classInheritsFromClass() {
    return std::is_base_of_v<B, A>;
}
