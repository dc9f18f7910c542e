/*
 * Adds the script action to the inherited action table and answers it by collecting the selected
 * object's keys, schema and database for one request. A value that cannot be had ends the action
 * before anything is sent.
 */
#include "Controller/PostgreSql/PostgreSqlBridgeDataController.h"

#include "platform/ui/UIViewController.h"

void PostgreSqlBridgeDataController::registerAtStartUp() {
    registerClass(Class<Object>::of<PostgreSqlBridgeDataController>("PostgreSqlBridgeDataController"));
}

const ActionTable& PostgreSqlBridgeDataController::classActions() {
    static const ActionTable table =
        ActionTable::declare<PostgreSqlBridgeDataController>(TableDataController::classActions())
            .action("scriptTouched:", &PostgreSqlBridgeDataController::scriptTouched);
    return table;
}

void PostgreSqlBridgeDataController::scriptTouched(const Value&) {
    auto screen = shownScreen();
    if (!screen || !isRowSelected()) return;
    Array keys;
    for (const std::string& column : screen->keyFields) {
        const Value& source = screen->bridgeParameters.objectForKey(column);
        std::optional<Value> key = requireValue(source.isString() ? source.asString() : screen->id, column);
        if (!key) return;
        keys.push_back(std::move(*key));
    }
    std::optional<Value> schema = requireValue("SCREEN_POSTGRESQL_SCHEMA", "schema_name");
    // The database is asked for only once the schema is there, so a missing schema leaves this
    // empty too and the single test below covers both.
    std::optional<Value> database = schema ? requireValue("SCREEN_POSTGRESQL_DATABASES", "datname") : std::nullopt;
    if (!database) return;
    sendScript(DatabaseType, std::make_shared<Array>(Array{*database, Value(std::move(keys)), *schema, Value(screen->bridgeEntity)}),
               "text");
}
