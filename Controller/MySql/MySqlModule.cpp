/*
 * Connects the MySQL screens, query controller, bridge controller and table designer to the app in
 * one pass, so that they can be found by application id, class name or segue.
 */
#include "Controller/MySql/MySqlModule.h"

#include "Controller/MySql/MySqlBridgeDataController.h"
#include "Controller/MySql/MySqlDesignerClasses.h"
#include "Controller/MySql/MySqlQueryDataController.h"
#include "Controller/MySql/MySqlScreenFactory.h"
#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"

void MySqlModule::registerModule(ScreenFactory& screens) {
    screens.setModuleFactory(APP_MYSQL, &MySqlScreenFactory::GetScreen);
    // The studio's data side, named by the module's "SCREEN_QUERY_STUDIO".
    registerClass(Class<Object>::of<MySqlQueryDataController>("MySqlQueryDataController"));
    MySqlBridgeDataController::registerAtStartUp();
    // The designer adds a scene and a segue, so it needs the main storyboard itself.
    registerMySqlDesignerClasses(*UIStoryboard::mainStoryboard());
}
