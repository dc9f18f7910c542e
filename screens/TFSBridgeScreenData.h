#pragma once

// The description of a Team Foundation Server module screen: a bridge screen that belongs to "APP_TFS".

#include "screens/BridgeScreenData.h"
#include "screens/ScreenConstants.h"

class TFSBridgeScreenData : public BridgeScreenData {
public:
    TFSBridgeScreenData() { application = APP_TFS; }
};
