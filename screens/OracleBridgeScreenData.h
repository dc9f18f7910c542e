#pragma once

// The description of a Oracle module screen: a bridge screen that belongs to "APP_ORACLE".

#include "screens/BridgeScreenData.h"
#include "screens/ScreenConstants.h"

class OracleBridgeScreenData : public BridgeScreenData {
public:
    OracleBridgeScreenData() { application = APP_ORACLE; }
};
