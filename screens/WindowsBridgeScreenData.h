#pragma once

// The description of a Windows module screen: a bridge screen that belongs to "APP_WINDOWS".

#include "screens/BridgeScreenData.h"
#include "screens/ScreenConstants.h"

class WindowsBridgeScreenData : public BridgeScreenData {
public:
    WindowsBridgeScreenData() { application = APP_WINDOWS; }
};
