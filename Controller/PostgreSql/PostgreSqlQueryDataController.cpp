/*
 * Runs the shared query controller on APP_POSTGRESQL's server module, which must exist.
 */
#include "Controller/PostgreSql/PostgreSqlQueryDataController.h"

#include "screens/ScreenConstants.h"

PostgreSqlQueryDataController::PostgreSqlQueryDataController() : QueryDataController(*ServerModule::forApplication(APP_POSTGRESQL)) {}
