/*
 * Gives the shared query controller the MySQL row of ServerModule.
 */
#include "Controller/MySql/MySqlQueryDataController.h"

#include "screens/ScreenConstants.h"

MySqlQueryDataController::MySqlQueryDataController() : QueryDataController(*ServerModule::forApplication(APP_MYSQL)) {}
