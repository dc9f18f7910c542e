/*
 * Connects the DB2 module to the app: its screen factory, studio controller and bridge controller.
 * The saved server list and its form are registered separately, by
 * DB2DataController::registerAtStartUp.
 */
#include "Controller/DB2/DB2Module.h"

#include "Controller/DB2/DB2BridgeDataController.h"
#include "Controller/DB2/DB2QueryDataController.h"
#include "Controller/DB2/DB2ScreenFactory.h"
#include "platform/foundation/Class.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"

void DB2Module::registerModule(ScreenFactory& screens) {
    screens.setModuleFactory(APP_DB2, &DB2ScreenFactory::GetScreen);
    // The studio's data side, named by the module's "SCREEN_QUERY_STUDIO".
    registerClass(Class<Object>::of<DB2QueryDataController>("DB2QueryDataController"));
    DB2BridgeDataController::registerAtStartUp();
}
