/*
 * Gives the shared query controller the Oracle row of ServerModule.
 */
#include "Controller/Oracle/OracleQueryDataController.h"

#include "screens/ScreenConstants.h"

OracleQueryDataController::OracleQueryDataController() : QueryDataController(*ServerModule::forApplication(APP_ORACLE)) {}
