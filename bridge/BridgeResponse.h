#pragma once

// The outcome of one bridge call: the reply read (single or matrix), or the error of a call
// whose reply could not be had, and the call that produced it.

#include <memory>
#include <optional>

#include "bridge/BridgeRequest.h"
#include "bridge/MatrixResponse.h"
#include "bridge/SingleResponse.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class BridgeResponse;
using BridgeResponsePtr = std::shared_ptr<BridgeResponse>;

class BridgeResponse : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    SingleResponsePtr singleResponse;
    MatrixResponsePtr matrixResponse;
    // Transport, HTTP status, content type or JSON failure; empty when a reply was read.
    std::optional<NSError> error;
    BridgeRequestPtr bridgeRequest;
};
