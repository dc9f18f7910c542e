#pragma once

// The descriptions of the file browsers, and a bare bridge screen for any other id: the
// factory of screens whose parent belongs to no module with a factory of its own. Every
// record copies the parent node's screen's application.

#include <string>

#include "screens/BridgeScreenData.h"
#include "screens/Parent.h"

class BridgeScreenFactory {
public:
    BridgeScreenFactory() = delete;

    // Always a new record; an id it does not know gives one with only `application` and `id`.
    static BridgeScreenDataPtr GetScreen(const std::string& screenId, const ParentPtr& parent);
};
