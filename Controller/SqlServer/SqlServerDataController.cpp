/*
 * Ties the general database server list to the SQL Server application id and registers the list
 * and its form by class name, so both can be created from those names.
 */
#include "Controller/SqlServer/SqlServerDataController.h"

#include "Controller/SqlServer/SqlServerDetailViewController.h"
#include "platform/foundation/Class.h"
#include "screens/ScreenConstants.h"

void SqlServerDataController::registerAtStartUp() {
    registerClass(Class<Object>::of<SqlServerDataController>("SqlServerDataController"));
    registerClass(Class<Object>::of<SqlServerDetailViewController>("SqlServerDetailViewController"));
}

SqlServerDataController::SqlServerDataController() : DatabaseServerDataController(APP_SQLSERVER) {}
