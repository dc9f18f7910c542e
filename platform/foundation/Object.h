#pragma once

// Base of every object with identity that can sit inside a Value.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The class name as the platform would print it ("Server", "MatrixResponse").
    virtual std::string className() const;
    // "<ClassName: 0x...>" unless a class says more.
    virtual std::string description() const;
    // What JSON writes for this object: a dictionary of its properties, or Nil when the
    // object has no JSON form.
    virtual Value jsonRepresentation() const { return Value(); }
    // Identity unless a class says otherwise.
    virtual bool isEqual(const Object& other) const { return this == &other; }
};

using ObjectPtr = std::shared_ptr<Object>;
