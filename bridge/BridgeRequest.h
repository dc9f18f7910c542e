#pragma once

// One bridge call in flight: what to call, the body built for it, who asked, and how the
// outcome comes back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/BridgeCallerProtocol.h"
#include "bridge/MatrixRequest.h"
#include "bridge/ReplyNeed.h"
#include "bridge/SingleRequest.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class BridgeRequest;
class BridgeResponse;
using BridgeRequestPtr = std::shared_ptr<BridgeRequest>;
using BridgeResponseHandler = std::function<void(const std::shared_ptr<BridgeResponse>& response)>;

class BridgeRequest : public Object {
public:
    enum : std::uint64_t { Single = 0, Matrix = 1 };

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::uint64_t requestType = Single;
    std::optional<std::string> bridgeType;
    std::optional<std::string> bridgeMethod;
    // The caller's own list (the token is inserted into it).
    MutableArray methodParameters;
    // Matrix calls: values applied by key to the matrix body.
    Dictionary requestProperties;
    SingleRequestPtr singleRequest;
    MatrixRequestPtr matrixRequest;
    // Not owned: the screen may go while its call runs.
    std::weak_ptr<BridgeCallerProtocol> delegate;
    // The caller's marker, handed back through the response.
    Value tag;
    BridgeResponseHandler bridgeResponseHandler;
    // What the caller needs of a reply with Success; checked before the caller hears of it.
    ReplyNeed need = ReplyNeed::nothing();
    bool synchronous = false;
};
