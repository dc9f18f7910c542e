#pragma once

// One cell of a result row: the Order of its column and its value (any JSON value; Nil when
// the service left it empty).

#include <cstdint>
#include <memory>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/Value.h"

class ResponseRowColumn;
using ResponseRowColumnPtr = std::shared_ptr<ResponseRowColumn>;

class ResponseRowColumn : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::uint64_t Column = 0;
    ::Value Value;
};
