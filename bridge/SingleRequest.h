#pragma once

// The body of a single call: a service type, a method and its positional parameters, and the
// Id of an earlier result when the call continues one.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/Value.h"

class ResponseTable;
class SingleRequest;
using SingleRequestPtr = std::shared_ptr<SingleRequest>;
// A parameter list the caller keeps: the bridge caller inserts the token into it.
using MutableArray = std::shared_ptr<Array>;

class SingleRequest : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // {"Type", "Method", "Id" when present, "Parameters"}: a parameter that is a
    // DictionaryConvertible record or a stored entity goes as its dictionary, any other as it is;
    // no parameter list sends an empty one.
    virtual Dictionary toDictionary() const;
    // The dictionary as indented JSON; std::nullopt when a value cannot be written.
    std::optional<std::string> ToJSON() const;

    std::optional<std::string> Type;
    std::optional<std::string> Method;
    MutableArray Parameters;
    std::optional<std::string> Id;
    // A slot for the caller; never part of a body.
    std::shared_ptr<ResponseTable> table;
};
