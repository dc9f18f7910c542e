/*
 * Calls the static start-up registration of each of five database data controllers. The calls pass
 * nothing to one another, and a further database list would need its own line here.
 */
#include "app/DatabaseServerClasses.h"

#include "Controller/DB2/DB2DataController.h"
#include "Controller/MySql/MySqlDataController.h"
#include "Controller/Oracle/OracleDataController.h"
#include "Controller/PostgreSql/PostegreSqlDataController.h"
#include "Controller/SqlServer/SqlServerDataController.h"

void registerDatabaseServerClasses() {
    MySqlDataController::registerAtStartUp();
    PostegreSqlDataController::registerAtStartUp();
    OracleDataController::registerAtStartUp();
    DB2DataController::registerAtStartUp();
    SqlServerDataController::registerAtStartUp();
}
