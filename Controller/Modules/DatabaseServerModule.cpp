/*
 * Holds the one table of database modules and finds a row by its application id. The list and the
 * form both take their row from here, so a changed value reaches both. Rows are filled by
 * position: a member added in the middle of the struct needs its value at the same place in every
 * row.
 */
#include "Controller/Modules/DatabaseServerModule.h"

#include <algorithm>

#include "foundation/LocalizedStrings.h"
#include "platform/foundation/NSException.h"
#include "screens/ScreenConstants.h"

namespace {

using Field = DatabaseServerModule::Field;
using L = LocalizedStrings;

// A Text is a plain function pointer, so this fixed word needs a function of its own; it is not
// looked up in LocalizedStrings.
std::string charset() { return "Charset"; }

}  // namespace

const std::vector<DatabaseServerModule>& DatabaseServerModule::all() {
    // Built on the first call and shared by later ones. Labels are stored as functions, so their
    // text is fetched at each use, not when the table is built. After the popup size come server
    // title, port flag, database title and Windows Authentication: MySQL's "true, &charset, false"
    // means a port field, a database field titled "Charset" and no Windows Authentication.
    // Oracle's port 0 is a present default that gets written, unlike std::nullopt, which leaves
    // the record's port alone.
    static const std::vector<DatabaseServerModule> modules = {
        {APP_MYSQL, "MySqlDataController", "MySqlDetailViewController", "mysql", 3306, "latin1",
         {{Field::Name, &L::Name, 100}, {Field::Server, &L::Server, 100}, {Field::Port, &L::Port, 40}, {Field::User, &L::User, 100}},
         "MySql %@", {600, 480}, &L::Server, true, &charset, false,
         {{Field::Server, &L::ServerInvalid}, {Field::User, &L::UserInvalid}, {Field::Password, &L::PasswordInvalid},
          {Field::Database, &L::CharSetInvalid}, {Field::Port, &L::PortInvalid}},
         &L::DuplicateServer},
        {APP_POSTGRESQL, "PostegreSqlDataController", "PostgreSqlDetailViewController", "postgresql", 5432, std::nullopt,
         {{Field::Name, &L::Name, 100}, {Field::Server, &L::Server, 100}, {Field::Port, &L::Port, 60}, {Field::User, &L::User, 100}},
         "PostgreSql %@", {600, 450}, &L::Server, true, nullptr, false,
         {{Field::Server, &L::ServerInvalid}, {Field::User, &L::UserInvalid}, {Field::Password, &L::PasswordInvalid},
          {Field::Port, &L::PortInvalid}},
         &L::DuplicateServer},
        {APP_ORACLE, "OracleDataController", "OracleDetailViewController", "oracle", 0, std::nullopt,
         {{Field::Name, &L::Name, 100}, {Field::Server, &L::DataSource, 100}, {Field::User, &L::User, 100}},
         "Oracle %@", {600, 450}, &L::DataSource, false, nullptr, true,
         {{Field::Server, &L::DataSourceInvalid}, {Field::User, &L::UserInvalid}, {Field::Password, &L::PasswordInvalid}},
         &L::DuplicateServer},
        {APP_DB2, "DB2DataController", "DB2DetailViewController", "db2", 50000, std::nullopt,
         {{Field::Name, &L::Name, 100}, {Field::Server, &L::Server, 100}, {Field::Port, &L::Port, 60},
          {Field::Database, &L::Database, 100}, {Field::User, &L::User, 100}},
         "DB2 %@", {600, 500}, &L::Server, true, &L::Database, false,
         {{Field::Server, &L::ServerInvalid}, {Field::User, &L::UserInvalid}, {Field::Password, &L::PasswordInvalid},
          {Field::Database, &L::DatabaseInvalid}, {Field::Port, &L::PortInvalid}},
         &L::DuplicateEntry},
        // SQL Server has no port: a record keeps whatever it had.
        {APP_SQLSERVER, "SqlServerDataController", "SqlServerDetailViewController", "sqlserver", std::nullopt, std::nullopt,
         {{Field::Name, &L::Name, 100}, {Field::Server, &L::DataSource, 100}, {Field::User, &L::User, 100}},
         "Sql Server", {600, 450}, &L::DataSource, false, nullptr, true,
         {{Field::Server, &L::DataSourceInvalid}, {Field::User, &L::UserInvalid}, {Field::Password, &L::PasswordInvalid}},
         &L::DuplicateServer},
    };
    return modules;
}

const DatabaseServerModule& DatabaseServerModule::forApplication(const std::string& application) {
    // The reference matters: a copy of the vector would die on return and leave the caller with a
    // dangling row.
    const auto& modules = all();
    auto found = std::find_if(modules.begin(), modules.end(),
                              [&](const DatabaseServerModule& module) { return module.application == application; });
    // The raise has to leave the function, since going on would dereference end(). The id is
    // compared exactly, so "app_mysql" does not find "APP_MYSQL".
    if (found == modules.end()) NSException::raise("STVException", "No database server module for " + application);
    return *found;
}
