#pragma once

// The data controller of the MySQL module's bridge screens: the script of the selected object
// (its create statement, opened in Query Studio), the drop statement of the selected table
// (opened in Query Studio for the user to run) and the table designer for adding or editing a
// table. Registered by name at start-up. Main queue only.

#include <string>

#include "Controller/Database/DatabaseBridgeDataController.h"

class MySqlBridgeDataController : public DatabaseBridgeDataController {
public:
    static constexpr const char* DatabaseType = "Dornvale.Bridge.MySql.Database, Dornvale.Bridge.MySql";

    static void registerAtStartUp();

    std::string className() const override { return "MySqlBridgeDataController"; }
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }

    // Button 8: "Script" with [key, schema, entity]; the reply's "CREATE <entity>" column.
    void scriptTouched(const Value& sender);
    // Buttons 1 and 2, on the tables screen: the designer.
    void addRow() override;
    void editRow() override;
    // On the tables screen: "DROP TABLE `schema`.`table` " in Query Studio. The list stays as
    // it is until the user runs it, so the answer is always false.
    bool deleteRow() override;
};
