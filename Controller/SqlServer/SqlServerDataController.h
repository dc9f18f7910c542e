#pragma once

// The list of saved SQL Server servers ("SCREEN_SQLSERVER"): the module's row of the
// database server lists. Main queue only.

#include <string>

#include "Controller/Modules/DatabaseServerDataController.h"

class SqlServerDataController : public DatabaseServerDataController {
public:
    // Registers this list controller and the module's form (SqlServerDetailViewController) by name.
    static void registerAtStartUp();

    SqlServerDataController();
    std::string className() const override { return "SqlServerDataController"; }
};
