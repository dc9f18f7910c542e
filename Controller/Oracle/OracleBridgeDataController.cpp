/*
 * Turns the buttons of the Oracle screens into a script request, the dependency and reference
 * lists, a drop statement or the table designer. Handlers check the selection or the shown screen
 * first; the script and the drop then read the user from the users list and stop when a value is
 * missing.
 */
#include "Controller/Oracle/OracleBridgeDataController.h"
#include "Controller/Oracle/OracleScreenFactory.h"

#include "screens/ScreenConstants.h"

namespace {

constexpr const char* kConstraints = "SCREEN_ORACLE_TABLE_CONSTRAINT";

}  // namespace

void OracleBridgeDataController::registerAtStartUp() {
    registerClass(Class<Object>::of<OracleBridgeDataController>("OracleBridgeDataController"));
}

const ActionTable& OracleBridgeDataController::classActions() {
    // Starts from the actions of TableDataController and adds three; a button's action reaches its
    // method through the selector text, so text and method must change together.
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
    std::optional<Value> user = key ? requireValue(kOracleUsers, "USERNAME") : std::nullopt;
    if (!user) return;
    std::string entity = screen->bridgeEntity;
    // Type "R" is Oracle's mark for a foreign key, which its metadata package scripts as an object
    // type of its own. Other constraints, such as "P" for a primary key, keep the screen's entity
    // "CONSTRAINT".
    if (screen->id == kConstraints && valueOnScreen(kConstraints, "CONSTRAINT_TYPE") == Value("R")) entity = "REF_CONSTRAINT";
    scriptObject(DatabaseType, *key, *user, entity, "QUERY");
}

void OracleBridgeDataController::dependentTouched(const Value&) {
    // The opened list takes its object from this list's selected row (see bindToOpeningList),
    // hence the check for a selection.
    if (isRowSelected()) openScreen("SCREEN_ORACLE_DEPENDENCY", nodeSegue());
}

void OracleBridgeDataController::referenceTouched(const Value&) {
    if (isRowSelected()) openScreen("SCREEN_ORACLE_REFERENCE", nodeSegue());
}

void OracleBridgeDataController::addRow() {
    showTableAddEditScreen(kOracleTables, "SCREEN_ORACLE_TABLE_ADD_EDIT_ID", SEGUE_ORACLE_TABLE);
}

void OracleBridgeDataController::editRow() { addRow(); }

bool OracleBridgeDataController::deleteRow() {
    if (!isShownScreen(kOracleTables)) return false;
    std::optional<std::string> user = requireText(kOracleUsers, "USERNAME");
    std::optional<std::string> table = user ? requireText(kOracleTables, "TABLE_NAME") : std::nullopt;
    if (!table) return false;
    // User HR and table JOBS give "DROP TABLE HR.JOBS ", which is only handed to the studio here.
    openQueryStudio(Value("DROP TABLE " + *user + "." + *table + " "));
    return false;
}
