#pragma once

// The managed properties of a specialised context class: values read through the whole
// context stack and written into the node they are set on. A class declares them once, in a
// table chained to its superclass's (see MustacheSpecializedContext.h).
//
// Declaring a property the engine cannot manage (a weak one, or an object that is neither
// retained nor copied) is refused when the table is made, with NSInvalidArgumentException.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/Value.h"

struct MustacheManagedProperty {
    enum class Kind { Number, Object, Class, Other };

    std::string name;
    // The platform's type code: c i s l q C I S L Q f d B (numbers), @ (object), # (class),
    // anything else (structures, pointers) is boxed as bytes.
    std::string typeText;
    std::string getter = {};  // custom reader name
    std::string setter = {};  // custom writer name ("setVisible:")
    bool readOnly = false;
    PropertyRetention retention = PropertyRetention::Assign;
    bool dynamic = true;       // only dynamic properties are managed
    std::size_t byteSize = 0;  // Other kind: size of the boxed bytes

    Kind kind() const;
    // Custom reader name, else the name.
    std::string getterName() const;
    // Custom writer name, else "set" + Name + ":".
    std::string setterName() const;
};

class MustacheManagedPropertyTable {
public:
    MustacheManagedPropertyTable(std::string className, const MustacheManagedPropertyTable* superclass,
                                 std::vector<MustacheManagedProperty> properties);

    const std::string& className() const { return className_; }

    struct Resolution {
        const MustacheManagedProperty* property = nullptr;
        bool isReader = false;
    };
    // Resolves an accessor name or key: "setCount:" is a writer, "count" a reader; with
    // `allowIsVariant` "isHidden" also finds "hidden" and "hidden" finds "isHidden".
    std::optional<Resolution> resolve(std::string_view name, bool allowIsVariant) const;

    // The property a key reads ("is" variant allowed), or nullptr.
    const MustacheManagedProperty* propertyForKey(std::string_view key) const;
    // The writable property a key writes (no "is" variant), or nullptr.
    const MustacheManagedProperty* writablePropertyForKey(std::string_view key) const;
    // The name values of a key are stored under: the property it reads, else the key.
    std::string storeNameForKey(const std::string& key) const;

    // What a property nothing answers reads: zero of its type, absent for objects, zero bytes.
    static Value defaultValue(const MustacheManagedProperty& property);
    // Numbers and boxed bytes cannot hold nil.
    static bool isScalar(const MustacheManagedProperty& property);
    // Whether a written value fits the property (others are dropped).
    static bool accepts(const MustacheManagedProperty& property, const Value& value);
    // The value as the property keeps it: numbers converted to the exact type.
    static Value boxed(const MustacheManagedProperty& property, const Value& value);

private:
    std::string className_;
    const MustacheManagedPropertyTable* superclass_;
    std::vector<MustacheManagedProperty> properties_;
};
