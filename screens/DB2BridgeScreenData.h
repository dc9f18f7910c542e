#pragma once

// The description of a DB2 module screen: a bridge screen that belongs to "APP_DB2".

#include "screens/BridgeScreenData.h"
#include "screens/ScreenConstants.h"

class DB2BridgeScreenData : public BridgeScreenData {
public:
    DB2BridgeScreenData() { application = APP_DB2; }
};
