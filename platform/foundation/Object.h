#pragma once

// Base of every object with identity that can sit inside a Value.
//
// Key-value coding: every class that is read or written by key declares its properties once,
// in its PropertyTable (see PropertyTable.h), and overrides properties() to answer it.
// valueForKey and setValueForKey work from that table; keys it does not hold end in
// valueForUndefinedKey / setValueForUndefinedKey, which raise the platform's
// NSUnknownKeyException unless a class answers them itself.

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/foundation/Value.h"

class PropertyTable;
class ActionTable;

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The class name as the platform would print it ("Server", "MatrixResponse").
    virtual std::string className() const;
    static std::string classNameOfType(const std::type_info& type);
    // "<ClassName: 0x...>" unless a class says more.
    virtual std::string description() const;
    // What JSON writes for this object: by default the dictionary of the properties its own
    // class declares whose value is not nil; Nil (no JSON form) for a class that declares none.
    virtual Value jsonRepresentation() const;
    // Identity unless a class says otherwise.
    virtual bool isEqual(const Object& other) const { return this == &other; }

    // The root's table: no properties.
    static const PropertyTable& classProperties();
    // The table of this object's class. A class that declares properties overrides this to
    // answer its own classProperties(); one that does not reports its superclass's table.
    virtual const PropertyTable& properties() const;

    // The root's action table: no actions (see ActionTable.h).
    static const ActionTable& classActions();
    // The actions of this object's class; a class that declares actions overrides this.
    virtual const ActionTable& actions() const;

    // ----- Key-value coding -----

    // The value of the property named `key` (or whose getter is spelled `key`), boxed:
    // numbers and booleans as numbers, nil as Nil. An unknown key goes to valueForUndefinedKey.
    virtual Value valueForKey(const std::string& key) const;
    // Writes the property named `key`, unboxing numbers for scalar properties and coercing as
    // the platform does (the string "12" into an integer gives 12). Nil for a scalar property
    // goes to setNilValueForKey; a value the property cannot take raises
    // NSInvalidArgumentException; an unknown or read-only key goes to setValueForUndefinedKey.
    virtual void setValueForKey(const std::string& key, const Value& value);
    // Dotted paths through objects, dictionaries and arrays ("server.port", "reply.Tables").
    // A nil on the way answers Nil.
    Value valueForKeyPath(const std::string& keyPath) const;
    // Sets the last key of the path on what the rest of the path reaches. A dictionary on the
    // way is updated and written back, so the change is kept.
    void setValueForKeyPath(const std::string& keyPath, const Value& value);

    // Raise NSUnknownKeyException ("[<Class 0x...> valueForUndefinedKey:]: this class is not key
    // value coding-compliant for the key x.") unless a class answers otherwise.
    virtual Value valueForUndefinedKey(const std::string& key) const;
    // The root's reading of an undefined key can be replaced for the whole process (the
    // template engine answers absent for the objects it is reading); a class's own
    // valueForUndefinedKey still comes first. Safe from any thread.
    using UndefinedKeyReader = Value (*)(const Object& object, const std::string& key);
    // Installs `reader` and answers the one it replaces, for the new one to fall back on.
    static UndefinedKeyReader exchangeUndefinedKeyReader(UndefinedKeyReader reader);
    // The root's own reading: raises NSUnknownKeyException.
    static Value raiseForUndefinedKey(const Object& object, const std::string& key);
    virtual void setValueForUndefinedKey(const std::string& key, const Value& value);
    // Nil written into a scalar property: raises NSInvalidArgumentException unless a class
    // answers otherwise (for instance by storing 0).
    virtual void setNilValueForKey(const std::string& key);
};

using ObjectPtr = std::shared_ptr<Object>;
