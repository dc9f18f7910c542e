/*
 * Binds the shared database server list to Oracle through the application id, and registers the
 * list and its form under the names their className returns.
 */
#include "Controller/Oracle/OracleDataController.h"

#include "Controller/Oracle/OracleDetailViewController.h"
#include "platform/foundation/Class.h"
#include "screens/ScreenConstants.h"

void OracleDataController::registerAtStartUp() {
    registerClass(Class<Object>::of<OracleDataController>("OracleDataController"));
    registerClass(Class<Object>::of<OracleDetailViewController>("OracleDetailViewController"));
}

OracleDataController::OracleDataController() : DatabaseServerDataController(APP_ORACLE) {}
