/*
 * Holds the differences between the SQL Server, MySQL and Oracle designers as one constant list
 * and hands out its rows. The list is built on first use and not changed afterwards, so the
 * references and pointers given out stay good and a controller can keep one instead of a copy. A
 * module's row is reached by its named accessor or by its application id.
 */
#include "Controller/TableDesigner/TableDesign.h"

#include "screens/ScreenConstants.h"

const std::vector<TableDesign>& TableDesign::all() {
    // The accessors below pick rows by position, so these three keep their order and a new module
    // goes after them. A field that a row leaves out keeps its default: MySQL and Oracle give no
    // schemaMethod, so hasSchema() is false for them, and Oracle gives no identity and no title
    // for it, so its form has no such switch. The yes texts are compared exactly, so their case
    // matters: MySQL has "YES" for IS_NULLABLE but "Yes" for IS_PRIMARYKEY.
    static const std::vector<TableDesign> designs = {
        {.application = APP_SQLSERVER,
         .tablesScreen = "SCREEN_SQLSERVER_DATABASE_TABLE",
         .designerScreen = "SCREEN_SQLSERVER_TABLE_ADD_EDIT_ID",
         .segue = SEGUE_TABLE,
         .formController = "TableColumnDetailViewController",
         .bridgeType = "Dornvale.Bridge.Sql.Table, Dornvale.Bridge.Sql",
         .dataTypesMethod = "GetSqlDataTypes",
         .tableNameColumn = "Table",
         .contextScreen = "SCREEN_SQLSERVER_DATABASES",
         .contextColumn = "Database",
         .schemaColumn = "Schema",
         .schemaType = "Dornvale.Bridge.Sql.Schema, Dornvale.Bridge.Sql",
         .schemaMethod = "GetSecuritySchemas",
         .nameCell = "Name",
         .typeCell = "Type",
         .lengthCell = "Length",
         .precisionCell = "Precision",
         .scaleCell = "Scale",
         .defaultCell = "Default",
         .nullable = {"IsNullable", "Yes", "No"},
         .primarykey = {"IsPrimaryKey", "Yes", "No"},
         .identity = Flag{"IsIdentity", "Yes", "No"},
         .identityTitle = "Identity"},
        {.application = APP_MYSQL,
         .tablesScreen = "SCREEN_MYSQL_TABLE",
         .designerScreen = "SCREEN_MYSQL_TABLE_ADD_EDIT_ID",
         .segue = SEGUE_MYSQL_TABLE,
         .formController = "MySqlTableColumnDetailViewController",
         .bridgeType = "Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql",
         .dataTypesMethod = "DataTypes",
         .tableNameColumn = "TABLE_NAME",
         .contextScreen = "SCREEN_MYSQL_DATABASES",
         .contextColumn = "SCHEMA_NAME",
         .nameCell = "COLUMN_NAME",
         .typeCell = "DATA_TYPE",
         .lengthCell = "CHARACTER_MAXIMUM_LENGTH",
         .precisionCell = "NUMERIC_PRECISION",
         .scaleCell = "NUMERIC_SCALE",
         .defaultCell = "COLUMN_DEFAULT",
         .nullable = {"IS_NULLABLE", "YES", "NO"},
         .primarykey = {"IS_PRIMARYKEY", "Yes", "No"},
         .identity = Flag{"EXTRA", "auto_increment", ""},
         .identityIsWord = true,
         .identityTitle = "Auto Increment",
         .absentNumbersReadZero = true},
        {.application = APP_ORACLE,
         .tablesScreen = "SCREEN_ORACLE_TABLE",
         .designerScreen = "SCREEN_ORACLE_TABLE_ADD_EDIT_ID",
         .segue = SEGUE_ORACLE_TABLE,
         .formController = "OracleTableColumnDetailViewController",
         .bridgeType = "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle",
         .dataTypesMethod = "DataTypes",
         .tableNameColumn = "TABLE_NAME",
         .contextScreen = "SCREEN_ORACLE_USERS",
         .contextColumn = "USERNAME",
         .nameCell = "COLUMN_NAME",
         .typeCell = "DATA_TYPE",
         .lengthCell = "DATA_LENGTH",
         .precisionCell = "DATA_PRECISION",
         .scaleCell = "DATA_SCALE",
         .defaultCell = "DATA_DEFAULT",
         .nullable = {"NULLABLE", "Y", "N"},
         .primarykey = {"ISPRIMARYKEY", "Y", "N"},
         .absentNumbersReadZero = true},
    };
    return designs;
}

const TableDesign& TableDesign::sqlServer() { return all()[0]; }
const TableDesign& TableDesign::mySql() { return all()[1]; }
const TableDesign& TableDesign::oracle() { return all()[2]; }

// The id must match exactly. The result points into the static list, so the caller does not own
// it.
const TableDesign* TableDesign::forApplication(const std::string& application) {
    for (const TableDesign& design : all())
        if (design.application == application) return &design;
    return nullptr;
}
