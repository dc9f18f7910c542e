#pragma once

// The data controller of the PostgreSQL module's bridge screens: the script of the selected
// object, opened in Query Studio. An object is named by all its key fields (a constraint by
// its name and its table), each read from the selected row or, when the screen's parameters
// name a screen for it, from the row selected there. Registered by name at start-up. Main
// queue only.

#include <string>

#include "Controller/Database/DatabaseBridgeDataController.h"

class PostgreSqlBridgeDataController : public DatabaseBridgeDataController {
public:
    static constexpr const char* DatabaseType = "Dornvale.Bridge.PostgreSql.Database, Dornvale.Bridge.PostgreSql";

    static void registerAtStartUp();

    std::string className() const override { return "PostgreSqlBridgeDataController"; }
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }

    // Button 8: "Script" with [datname, [keys...], schema_name, entity]; the reply's "text".
    void scriptTouched(const Value& sender);
};
