/*
 * Hooks the module into the application: the screen factory is set under its application id, then
 * the data controllers and the table designer are registered by name, so that screens can refer to
 * them by text alone.
 */
#include "Controller/SqlServer/SqlServerModule.h"

#include "Controller/SqlServer/SqlServerBridgeDataController.h"
#include "Controller/SqlServer/SqlServerDesignerClasses.h"
#include "Controller/SqlServer/SqlServerQueryDataController.h"
#include "Controller/SqlServer/SqlServerScreenFactory.h"
#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"

void SqlServerModule::registerModule(ScreenFactory& screens) {
    screens.setModuleFactory(APP_SQLSERVER, &SqlServerScreenFactory::GetScreen);
    // The studio's data side, named by the module's "SCREEN_QUERY_STUDIO".
    registerClass(Class<Object>::of<SqlServerQueryDataController>("SqlServerQueryDataController"));
    SqlServerBridgeDataController::registerAtStartUp();
    // The storyboard is dereferenced at once, so it must exist before the module is registered.
    registerSqlServerDesignerClasses(*UIStoryboard::mainStoryboard());
}
