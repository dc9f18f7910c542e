/*
 * Asks the bridge for the script of the DB2 object selected in a list. The key comes from the
 * shown screen and the schema from the schemas list above; the base class's scriptObject then
 * makes the call and handles the reply.
 */
#include "Controller/DB2/DB2BridgeDataController.h"

void DB2BridgeDataController::registerAtStartUp() {
    registerClass(Class<Object>::of<DB2BridgeDataController>("DB2BridgeDataController"));
}

const ActionTable& DB2BridgeDataController::classActions() {
    static const ActionTable table = ActionTable::declare<DB2BridgeDataController>(TableDataController::classActions())
                                         .action("scriptTouched:", &DB2BridgeDataController::scriptTouched);
    return table;
}

void DB2BridgeDataController::scriptTouched(const Value&) {
    auto screen = shownScreen();
    if (!screen || !isRowSelected()) return;
    std::optional<Value> key = requireKey();
    // The schema is looked up only once the key is found, so a touch reports at most one missing
    // value.
    std::optional<Value> schema = key ? requireValue("SCREEN_DB2_SCREEN_DB2_SCHEMA", "SCHEMANAME") : std::nullopt;
    if (schema) scriptObject(DatabaseType, *key, *schema, screen->bridgeEntity, "TEXT");
}
