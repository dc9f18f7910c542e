/*
 * Makes the outcome of a bridge call reachable by key.
 */
#include "bridge/BridgeResponse.h"

const PropertyTable& BridgeResponse::classProperties() {
    // The error field has no key: code that must notice a failure has to read the field itself.
    static const PropertyTable table = PropertyTable::declare<BridgeResponse>(Object::classProperties())
                                           .property("singleResponse", &BridgeResponse::singleResponse)
                                           .property("matrixResponse", &BridgeResponse::matrixResponse)
                                           .property("bridgeRequest", &BridgeResponse::bridgeRequest);
    return table;
}
