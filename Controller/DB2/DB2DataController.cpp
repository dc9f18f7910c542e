/*
 * Ties the list of saved servers to APP_DB2 and registers the list controller and its form under
 * their class names.
 */
#include "Controller/DB2/DB2DataController.h"

#include "Controller/DB2/DB2DetailViewController.h"
#include "platform/foundation/Class.h"
#include "screens/ScreenConstants.h"

void DB2DataController::registerAtStartUp() {
    registerClass(Class<Object>::of<DB2DataController>("DB2DataController"));
    registerClass(Class<Object>::of<DB2DetailViewController>("DB2DetailViewController"));
}

DB2DataController::DB2DataController() : DatabaseServerDataController(APP_DB2) {}
