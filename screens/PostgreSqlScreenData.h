#pragma once

// The description of a PostgreSQL module screen: a bridge screen that belongs to "APP_POSTGRESQL".

#include "screens/BridgeScreenData.h"
#include "screens/ScreenConstants.h"

class PostgreSqlScreenData : public BridgeScreenData {
public:
    PostgreSqlScreenData() { application = APP_POSTGRESQL; }
};
