/*
 * Hooks the PostgreSQL module into the application. The screen table goes to the registry as a
 * function pointer, so no screen record is made here, and the two data controllers are registered
 * by class name.
 */
#include "Controller/PostgreSql/PostgreSqlModule.h"

#include "Controller/PostgreSql/PostgreSqlBridgeDataController.h"
#include "Controller/PostgreSql/PostgreSqlQueryDataController.h"
#include "Controller/PostgreSql/PostgreSqlScreenFactory.h"
#include "platform/foundation/Class.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"

void PostgreSqlModule::registerModule(ScreenFactory& screens) {
    screens.setModuleFactory(APP_POSTGRESQL, &PostgreSqlScreenFactory::GetScreen);
    // The studio's data side, named by the module's "SCREEN_QUERY_STUDIO".
    registerClass(Class<Object>::of<PostgreSqlQueryDataController>("PostgreSqlQueryDataController"));
    PostgreSqlBridgeDataController::registerAtStartUp();
}
