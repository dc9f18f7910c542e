#pragma once

// The description of a Visual Studio module screen: a bridge screen that belongs to "APP_VISUALSTUDIO".

#include "screens/BridgeScreenData.h"
#include "screens/ScreenConstants.h"

class VisualStudioBridgeScreenData : public BridgeScreenData {
public:
    VisualStudioBridgeScreenData() { application = APP_VISUALSTUDIO; }
};
