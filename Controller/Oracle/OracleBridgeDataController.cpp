#include "Controller/Oracle/OracleBridgeDataController.h"

#include "screens/ScreenConstants.h"

namespace {

constexpr const char* kUsers = "SCREEN_ORACLE_USERS";
constexpr const char* kTables = "SCREEN_ORACLE_TABLE";
constexpr const char* kConstraints = "SCREEN_ORACLE_TABLE_CONSTRAINT";

}  // namespace

void OracleBridgeDataController::registerAtStartUp() {
    registerClass(Class<Object>::of<OracleBridgeDataController>("OracleBridgeDataController"));
}

const ActionTable& OracleBridgeDataController::classActions() {
    static const ActionTable table = ActionTable::declare<OracleBridgeDataController>(TableDataController::classActions())
                                         .action("scriptTouched:", &OracleBridgeDataController::scriptTouched)
                                         .action("dependentTouched:", &OracleBridgeDataController::dependentTouched)
                                         .action("referenceTouched:", &OracleBridgeDataController::referenceTouched);
    return table;
}

void OracleBridgeDataController::scriptTouched(const Value&) {
    auto screen = shownScreen();
    if (!screen || !isRowSelected()) return;
    std::optional<Value> key = requireKey();
    std::optional<Value> user = key ? requireValue(kUsers, "USERNAME") : std::nullopt;
    if (!user) return;
    std::string entity = screen->bridgeEntity;
    if (screen->id == kConstraints && valueOnScreen(kConstraints, "CONSTRAINT_TYPE") == Value("R")) entity = "REF_CONSTRAINT";
    scriptObject(DatabaseType, *key, *user, entity, "QUERY");
}

void OracleBridgeDataController::dependentTouched(const Value&) {
    if (isRowSelected()) openScreen("SCREEN_ORACLE_DEPENDENCY", nodeSegue());
}

void OracleBridgeDataController::referenceTouched(const Value&) {
    if (isRowSelected()) openScreen("SCREEN_ORACLE_REFERENCE", nodeSegue());
}

void OracleBridgeDataController::addRow() {
    showTableAddEditScreen(kTables, "SCREEN_ORACLE_TABLE_ADD_EDIT_ID", SEGUE_ORACLE_TABLE);
}

void OracleBridgeDataController::editRow() { addRow(); }

bool OracleBridgeDataController::deleteRow() {
    if (!isShownScreen(kTables)) return false;
    std::optional<std::string> user = requireText(kUsers, "USERNAME");
    std::optional<std::string> table = user ? requireText(kTables, "TABLE_NAME") : std::nullopt;
    if (!table) return false;
    openQueryStudio(Value("DROP TABLE " + *user + "." + *table + " "));
    return false;
}
