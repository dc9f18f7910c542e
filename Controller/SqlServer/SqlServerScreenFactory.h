#pragma once

// The SQL Server module's screen table: the home menu a log-on lands on, the databases and
// what lies inside one database (tables and their parts, views, synonyms, programmability,
// security), the server's security, objects, management and agent, and the two query screens.
// The registry sends it every id asked for below a screen of "APP_SQLSERVER". Holds no state;
// main queue only.

#include <memory>
#include <string>

#include "screens/Parent.h"
#include "screens/SqlServerBridgeScreenData.h"

// Screens the module's data controllers read values from as well.
inline constexpr const char* kSqlServerDatabases = "SCREEN_SQLSERVER_DATABASES";
inline constexpr const char* kSqlServerTables = "SCREEN_SQLSERVER_DATABASE_TABLE";
inline constexpr const char* kSqlServerViews = "SCREEN_SQLSERVER_DATABASE_VIEW";

class SqlServerScreenFactory {
public:
    SqlServerScreenFactory() = delete;

    // A new record for the screen, opened from `parent` (nullptr: from no screen). An id the
    // table does not name gives a record with only that id, "APP_SQLSERVER" and the parent's
    // next segue.
    static std::shared_ptr<SqlServerBridgeScreenData> GetScreen(const std::string& screenId, const ParentPtr& parent);
};
