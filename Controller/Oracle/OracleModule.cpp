/*
 * Connects the Oracle screens, query controller, bridge controller and table designer to the app
 * in one pass, so that they can be found by application id, class name or segue.
 */
#include "Controller/Oracle/OracleModule.h"

#include "Controller/Oracle/OracleBridgeDataController.h"
#include "Controller/Oracle/OracleDesignerClasses.h"
#include "Controller/Oracle/OracleQueryDataController.h"
#include "Controller/Oracle/OracleScreenFactory.h"
#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"

void OracleModule::registerModule(ScreenFactory& screens) {
    screens.setModuleFactory(APP_ORACLE, &OracleScreenFactory::GetScreen);
    // The studio's data side, named by the module's "SCREEN_QUERY_STUDIO".
    registerClass(Class<Object>::of<OracleQueryDataController>("OracleQueryDataController"));
    OracleBridgeDataController::registerAtStartUp();
    // The designer adds a scene and a segue, so it needs the main storyboard itself.
    registerOracleDesignerClasses(*UIStoryboard::mainStoryboard());
}
