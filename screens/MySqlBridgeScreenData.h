#pragma once

// The description of a MySQL module screen: a bridge screen that belongs to "APP_MYSQL".

#include "screens/BridgeScreenData.h"
#include "screens/ScreenConstants.h"

class MySqlBridgeScreenData : public BridgeScreenData {
public:
    MySqlBridgeScreenData() { application = APP_MYSQL; }
};
