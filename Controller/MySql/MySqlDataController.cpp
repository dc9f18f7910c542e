/*
 * Binds the shared database server list to MySQL through the application id, and registers the
 * list and its form under the names their className returns.
 */
#include "Controller/MySql/MySqlDataController.h"

#include "Controller/MySql/MySqlDetailViewController.h"
#include "platform/foundation/Class.h"
#include "screens/ScreenConstants.h"

void MySqlDataController::registerAtStartUp() {
    registerClass(Class<Object>::of<MySqlDataController>("MySqlDataController"));
    registerClass(Class<Object>::of<MySqlDetailViewController>("MySqlDetailViewController"));
}

MySqlDataController::MySqlDataController() : DatabaseServerDataController(APP_MYSQL) {}
