#pragma once

// The list of saved Oracle servers ("SCREEN_ORACLE_SERVER"): the module's row of the
// database server lists. Main queue only.

#include <string>

#include "Controller/Modules/DatabaseServerDataController.h"

class OracleDataController : public DatabaseServerDataController {
public:
    // Registers this list controller and the module's form (OracleDetailViewController) by name.
    static void registerAtStartUp();

    OracleDataController();
    std::string className() const override { return "OracleDataController"; }
};
