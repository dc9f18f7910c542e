/*
 * Keeps one fixed table of the server modules and looks rows up by application id or by a saved
 * server's type number. Both lookups scan from the front and return a pointer into that table.
 */
#include "Controller/Modules/ServerModule.h"

#include <algorithm>

#include "screens/ScreenConstants.h"

// The local static is built on the first call and lives to the end of the program, so callers may
// keep the pointers and references they get to its rows.
const std::vector<ServerModule>& ServerModule::all() {
    // Values are given by position, in the order the struct declares its fields. The type is not
    // an index: Access stands sixth with type 9, Windows seventh with type 6.
    static const std::vector<ServerModule> modules = {
        {"MySql", 1, APP_MYSQL, "SCREEN_MYSQL_HOME", &BridgeCaller::GetMySqlToken,
         "Dornvale.Bridge.MySql.Script, Dornvale.Bridge.MySql", "SCREEN_MYSQL_DATABASES", "SCHEMA_NAME"},
        {"SqlServer", 2, APP_SQLSERVER, "SCREEN_SQLSERVER_HOME", &BridgeCaller::GetSqlServerToken,
         "Dornvale.Bridge.Sql.Script, Dornvale.Bridge.Sql", "SCREEN_SQLSERVER_DATABASES", "Database"},
        {"Oracle", 3, APP_ORACLE, "SCREEN_ORACLE_USER_HOME", &BridgeCaller::GetOracleToken,
         "Dornvale.Bridge.Oracle.Script, Dornvale.Bridge.Oracle", "SCREEN_ORACLE_USERS", "USERNAME"},
        {"PostgreSql", 4, APP_POSTGRESQL, "SCREEN_POSTGRESQL_HOME", &BridgeCaller::GetPostgreSqlToken,
         "Dornvale.Bridge.PostgreSql.Script, Dornvale.Bridge.PostgreSql", "SCREEN_POSTGRESQL_DATABASES", "datname"},
        {"DB2", 5, APP_DB2, "SCREEN_DB2_SCHEMA_HOME", &BridgeCaller::GetDB2Token,
         "Dornvale.Bridge.DB2.Script, Dornvale.Bridge.DB2", "SCREEN_DB2_SCREEN_DB2_SCHEMA", "SCHEMANAME"},
        {"Access", 9, APP_ACCESS, "SCREEN_ACCESS_HOME", &BridgeCaller::GetAccessToken,
         "Dornvale.Bridge.Access.Script, Dornvale.Bridge.Access", "", std::nullopt},
        {"Windows", 6, APP_WINDOWS, "SCREEN_WIN_HOME_ID", &BridgeCaller::GetWindowsToken, "", "", std::nullopt},
        {"TFS", 7, APP_TFS, "SCREEN_TFS_COLLECTION_HOME_ID", &BridgeCaller::GetTFSToken, "", "", std::nullopt},
        {"VisualStudio", 8, APP_VISUALSTUDIO, "", &BridgeCaller::GetVisualStudioToken, "", "", std::nullopt},
    };
    return modules;
}

// The MySQL and Oracle query controllers dereference the result untested, so their rows must stay
// in the table.
const ServerModule* ServerModule::forApplication(const std::string& application) {
    const auto& modules = all();
    auto found = std::find_if(modules.begin(), modules.end(), [&](const ServerModule& module) { return module.application == application; });
    return found == modules.end() ? nullptr : &*found;
}

// Type 9 finds the Access row; 0 or 10 finds none.
const ServerModule* ServerModule::forType(std::int64_t type) {
    const auto& modules = all();
    auto found = std::find_if(modules.begin(), modules.end(), [&](const ServerModule& module) { return module.type == type; });
    return found == modules.end() ? nullptr : &*found;
}
