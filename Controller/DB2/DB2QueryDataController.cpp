/*
 * Binds Query Studio's data controller to the server module of APP_DB2.
 */
#include "Controller/DB2/DB2QueryDataController.h"

#include "screens/ScreenConstants.h"

DB2QueryDataController::DB2QueryDataController() : QueryDataController(*ServerModule::forApplication(APP_DB2)) {}
