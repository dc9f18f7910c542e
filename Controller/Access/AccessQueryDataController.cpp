/*
 * Binds Query Studio's data controller to the server module of APP_ACCESS.
 */
#include "Controller/Access/AccessQueryDataController.h"

#include "screens/ScreenConstants.h"

AccessQueryDataController::AccessQueryDataController() : QueryDataController(*ServerModule::forApplication(APP_ACCESS)) {}
