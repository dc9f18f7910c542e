#pragma once

// Query Studio's statements on a SQL Server, in the database ("Database") selected on the
// databases list above the studio; and single statements for the module's own actions.

#include <string>

#include "Controller/QueryStudio/QueryDataController.h"

class SqlServerQueryDataController : public QueryDataController {
public:
    SqlServerQueryDataController();
    std::string className() const override { return "SqlServerQueryDataController"; }

    using QueryDataController::executeQuery;
    // One statement outside Query Studio, in the database (or the server's default for ""):
    // "Execute" [statement, "N", database] under the current per-server token, {"PageSize": -1}.
    static void executeQuery(const std::string& database, const std::string& query, ReplyNeed need,
                             BridgeCaller::Delegate delegate, BridgeCaller::ResponseHandler responseHandler);
};
