#pragma once

// The reply of a single call: whether it succeeded, the bridge's message and the rows, as
// the service returned them.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/Value.h"

class SingleResponse;
using SingleResponsePtr = std::shared_ptr<SingleResponse>;

class SingleResponse : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // A NEW reply of the receiver's class filled from the parsed body by the object mapping:
    // each key naming one of its properties is set, any other is ignored; a missing "Success"
    // leaves NO. Nil (an empty body) gives an empty reply. Raises NSException "STVException"
    // naming the key when "Success" is null or a value does not fit, and when the body is
    // not a JSON object.
    SingleResponsePtr FromDictionary(const Value& dictionary) const;

    std::optional<std::string> Message;
    bool Success = false;
    Array Rows;
    std::optional<std::string> Id;
};
