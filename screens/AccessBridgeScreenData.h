#pragma once

// The description of a Access module screen: a bridge screen that belongs to "APP_ACCESS".

#include "screens/BridgeScreenData.h"
#include "screens/ScreenConstants.h"

class AccessBridgeScreenData : public BridgeScreenData {
public:
    AccessBridgeScreenData() { application = APP_ACCESS; }
};
