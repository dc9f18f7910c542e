#pragma once

// What tells the three table designers (SQL Server, MySQL, Oracle) apart: one row per module
// with its screens, bridge services, the cells its column rows carry and how it spells yes
// and no. The designer screen, its data controller and the column form read their module's
// row instead of repeating its literals.

#include <optional>
#include <string>
#include <vector>

struct TableDesign {
    // A yes/no cell: its column and the texts written for yes and no. A cell reads as yes
    // when it holds the yes text exactly.
    struct Flag {
        std::string column = {};
        std::string yes = {};
        std::string no = {};
    };

    std::string application = {};     // "APP_SQLSERVER"
    std::string tablesScreen = {};    // where add (1) and edit (2) open the designer
    std::string designerScreen = {};  // the designer's own screen id
    std::string segue = {};           // the segue that pushes the designer
    std::string formController = {};  // the column form's controller name
    std::string bridgeType = {};      // the table service: columns, data types and scripts
    std::string dataTypesMethod = {};
    // The table's name on the tables screen's selected row.
    std::string tableNameColumn = {};
    // The screen and column the module's database, schema or owner comes from.
    std::string contextScreen = {};
    std::string contextColumn = {};
    // Only SQL Server: the schema of the edited table on the tables screen's row, and the
    // service listing the schemas a new table may go in; "" for none.
    std::string schemaColumn = {};
    std::string schemaType = {};
    std::string schemaMethod = {};

    // The column row's cells.
    std::string nameCell = {};
    std::string typeCell = {};
    std::string lengthCell = {};
    std::string precisionCell = {};
    std::string scaleCell = {};
    std::string defaultCell = {};
    Flag nullable = {};
    Flag primarykey = {};
    // The identity cell; none for Oracle. MySQL keeps it among other words of its "EXTRA"
    // cell (identityIsWord).
    std::optional<Flag> identity = {};
    bool identityIsWord = false;
    // The identity switch's title; "" for none.
    std::string identityTitle = {};
    // Absent numbers of an edited column read as 0 (MySQL, Oracle), else stay absent.
    bool absentNumbersReadZero = false;

    bool hasSchema() const { return !schemaMethod.empty(); }

    static const TableDesign& sqlServer();
    static const TableDesign& mySql();
    static const TableDesign& oracle();
    static const std::vector<TableDesign>& all();
    // The design of that application id; nullptr for none.
    static const TableDesign* forApplication(const std::string& application);
};
