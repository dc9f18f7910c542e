/*
 * Turns the buttons of the MySQL screens into a script request, a drop statement or the table
 * designer. Each handler first checks the shown screen or the selection, then collects the names
 * it needs from the selected rows, and stops at the first one missing.
 */
#include "Controller/MySql/MySqlBridgeDataController.h"
#include "Controller/MySql/MySqlScreenFactory.h"

#include "screens/ScreenConstants.h"

namespace {

constexpr const char* kTables = "SCREEN_MYSQL_TABLE";

}  // namespace

void MySqlBridgeDataController::registerAtStartUp() {
    registerClass(Class<Object>::of<MySqlBridgeDataController>("MySqlBridgeDataController"));
}

const ActionTable& MySqlBridgeDataController::classActions() {
    static const ActionTable table = ActionTable::declare<MySqlBridgeDataController>(TableDataController::classActions())
                                         .action("scriptTouched:", &MySqlBridgeDataController::scriptTouched);
    return table;
}

void MySqlBridgeDataController::scriptTouched(const Value&) {
    auto screen = shownScreen();
    if (!screen || !isRowSelected()) return;
    std::optional<Value> key = requireKey();
    // The schema is asked for only once the key is there, so a missing key ends the chain before a
    // second request.
    std::optional<Value> schema = key ? requireValue(kMySqlDatabases, "SCHEMA_NAME") : std::nullopt;
    if (!schema) return;
    // The entity also builds the name of the reply column: "VIEW" reads "CREATE VIEW".
    scriptObject(DatabaseType, *key, *schema, screen->bridgeEntity, "CREATE " + screen->bridgeEntity);
}

void MySqlBridgeDataController::addRow() { showTableAddEditScreen(kTables, "SCREEN_MYSQL_TABLE_ADD_EDIT_ID", SEGUE_MYSQL_TABLE); }

void MySqlBridgeDataController::editRow() { addRow(); }

bool MySqlBridgeDataController::deleteRow() {
    if (!isShownScreen(kTables)) return false;
    std::optional<std::string> schema = requireText(kMySqlDatabases, "SCHEMA_NAME");
    std::optional<std::string> table = schema ? requireText(kTables, "TABLE_NAME") : std::nullopt;
    if (!table) return false;
    // Schema shop and table orders give DROP TABLE `shop`.`orders` and a closing blank.
    openQueryStudio(Value("DROP TABLE " + backticked(*schema) + "." + backticked(*table) + " "));
    return false;
}
