/*
 * Makes the fields of a bridge call reachable by key, on top of the keys that Object declares.
 */
#include "bridge/BridgeRequest.h"

const PropertyTable& BridgeRequest::classProperties() {
    // Built on the first call and shared afterwards. The fields delegate and need have no key
    // here, so code going by key does not see them. methodParameters is read through a lambda
    // because a null list has to come out as an empty Value.
    static const PropertyTable table =
        PropertyTable::declare<BridgeRequest>(Object::classProperties())
            .property("requestType", &BridgeRequest::requestType)
            .property("bridgeType", &BridgeRequest::bridgeType)
            .property("bridgeMethod", &BridgeRequest::bridgeMethod)
            .property(
                "methodParameters", [](const BridgeRequest& r) { return r.methodParameters ? Value(*r.methodParameters) : Value(); },
                nullptr, {.type = "T@\"NSMutableArray\""})
            .property("requestProperties", &BridgeRequest::requestProperties)
            .property("singleRequest", &BridgeRequest::singleRequest)
            .property("matrixRequest", &BridgeRequest::matrixRequest)
            .property("tag", &BridgeRequest::tag)
            .property("bridgeResponseHandler", &BridgeRequest::bridgeResponseHandler)
            .property("synchronous", &BridgeRequest::synchronous);
    return table;
}
