#pragma once

// The data controller of the Oracle module's bridge screens: the script of the selected object
// (a referential constraint is scripted as "REF_CONSTRAINT"), the objects it depends on and the
// objects that reference it, the drop statement of the selected table (opened in Query Studio
// for the user to run) and the table designer. Registered by name at start-up. Main queue only.

#include <string>

#include "Controller/Database/DatabaseBridgeDataController.h"

class OracleBridgeDataController : public DatabaseBridgeDataController {
public:
    static constexpr const char* DatabaseType = "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle";

    static void registerAtStartUp();

    std::string className() const override { return "OracleBridgeDataController"; }
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }

    // Button 8: "Script" with [key, user, entity]; the reply's "QUERY".
    void scriptTouched(const Value& sender);
    // Buttons 10 and 11: the dependencies and the references of the selected object, opened by
    // the segue that follows on this chain.
    void dependentTouched(const Value& sender);
    void referenceTouched(const Value& sender);
    // Buttons 1 and 2, on the tables screen: the designer.
    void addRow() override;
    void editRow() override;
    // On the tables screen: "DROP TABLE user.table " in Query Studio; always false.
    bool deleteRow() override;
};
