/*
 * Registers the server list and its form under their class names, so that both can be found from a
 * string, and ties the list to APP_POSTGRESQL through the base constructor.
 */
#include "Controller/PostgreSql/PostegreSqlDataController.h"

#include "Controller/PostgreSql/PostgreSqlDetailViewController.h"
#include "platform/foundation/Class.h"
#include "screens/ScreenConstants.h"

void PostegreSqlDataController::registerAtStartUp() {
    registerClass(Class<Object>::of<PostegreSqlDataController>("PostegreSqlDataController"));
    registerClass(Class<Object>::of<PostgreSqlDetailViewController>("PostgreSqlDetailViewController"));
}

PostegreSqlDataController::PostegreSqlDataController() : DatabaseServerDataController(APP_POSTGRESQL) {}
