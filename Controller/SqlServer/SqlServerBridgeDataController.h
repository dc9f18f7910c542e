#pragma once

// The data controller of the SQL Server module's bridge screens: the script of the selected
// object (from the screen's script recipe, opened in Query Studio), the space used by a
// database or table and the description of an object (their result tables on the result
// screen), starting and stopping an agent job after a confirmation, the drop statement of the
// selected table (opened in Query Studio for the user to run) and the table designer.
// Registered by name at start-up. Main queue only.

#include <cstdint>
#include <optional>
#include <string>

#include "Controller/Database/DatabaseBridgeDataController.h"
#include "screens/SqlServerBridgeScreenData.h"

class SqlServerBridgeDataController : public DatabaseBridgeDataController {
public:
    static constexpr const char* AgentType = "Dornvale.Bridge.Sql.Agent, Dornvale.Bridge.Sql";
    static constexpr const char* TableType = "Dornvale.Bridge.Sql.Table, Dornvale.Bridge.Sql";

    static void registerAtStartUp();

    std::string className() const override { return "SqlServerBridgeDataController"; }
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }

    // Button 8: "GetScript" of the screen's own service with the script recipe's values, the
    // entity first when the screen has one; the reply's first row.
    void scriptTouched(const Value& sender);
    // Button 13: "sp_spaceused" on the databases screen, "sp_spaceused [schema.table]" on the
    // tables screen.
    void sizeTouched(const Value& sender);
    // Button 25, on a screen with a help command: "<command> [schema.name]", or
    // "<command> [name]" when no schema is known.
    void helpTouched(const Value& sender);
    // The jobs screen's toolbar hook (start 14, stop 15): asks "Start the job?" or "Stop the
    // job?", tagged with the button.
    void showAgentAction(const Value& sender);
    // "Start" for 14, "Stop" for 15, nothing for any other button.
    static std::optional<std::string> getAgentAction(std::int64_t button);
    // The job question's Ok, on the jobs screen, changes the job's state (the delete question
    // stays the base's).
    void otherAlertDismissed(UIAlertView& alertView, std::int64_t buttonIndex) override;
    // Buttons 1 and 2, on the tables screen: the designer.
    void addRow() override;
    void editRow() override;
    // On the tables screen: the bridge's drop statement of the table ("DropTable"), opened in
    // Query Studio; always false.
    bool deleteRow() override;

private:
    std::shared_ptr<SqlServerBridgeScreenData> sqlScreen() const;
    // Runs the statement in the selected database and shows the whole reply on the result
    // screen.
    void showStatementResult(const std::string& statement);
};
