/*
 * Supplies the SQL Server module record to the general query controller, and sends single
 * statements through the bridge without needing an instance.
 */
#include "Controller/SqlServer/SqlServerQueryDataController.h"

#include "screens/ScreenConstants.h"

SqlServerQueryDataController::SqlServerQueryDataController() : QueryDataController(*ServerModule::forApplication(APP_SQLSERVER)) {}

void SqlServerQueryDataController::executeQuery(const std::string& database, const std::string& query, ReplyNeed need,
                                                BridgeCaller::Delegate delegate, BridgeCaller::ResponseHandler responseHandler) {
    const ServerModule& module = *ServerModule::forApplication(APP_SQLSERVER);
    // The order is fixed by position: the statement first, the database last. The service type
    // comes from the same module record the constructor uses.
    auto parameters = std::make_shared<Array>(Array{Value(query), Value("N"), Value(database)});
    BridgeCaller::InvokeAppMatrix(module.scriptType, "Execute", Dictionary{{"PageSize", Value(-1)}}, parameters, std::move(need),
                                  std::move(delegate), std::move(responseHandler), Value());
}
