#pragma once

// The description of a SQL Server module screen: a bridge screen that belongs to
// "APP_SQLSERVER", with what its script and help actions need.

#include <string>

#include "foundation/OrderedDictionary.h"
#include "screens/BridgeScreenData.h"
#include "screens/ScreenConstants.h"

class SqlServerBridgeScreenData : public BridgeScreenData {
public:
    SqlServerBridgeScreenData() { application = APP_SQLSERVER; }

    // The positional parameters of the script call, in the shape of bridgeParameters.
    OrderedDictionary scriptParameters;
    // The procedure that describes the screen's objects ("sp_help"); empty: no help.
    std::string helpCommand;
};
