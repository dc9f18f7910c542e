#pragma once

// The data controller of the DB2 module's bridge screens: the script of the selected object,
// opened in Query Studio. Registered by name at start-up. Main queue only.

#include <string>

#include "Controller/Database/DatabaseBridgeDataController.h"

class DB2BridgeDataController : public DatabaseBridgeDataController {
public:
    static constexpr const char* DatabaseType = "Dornvale.Bridge.DB2.Database, Dornvale.Bridge.DB2";

    static void registerAtStartUp();

    std::string className() const override { return "DB2BridgeDataController"; }
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }

    // Button 8: "Script" with [key, schema, entity]; the reply's "TEXT".
    void scriptTouched(const Value& sender);
};
