#pragma once

// The list of saved DB2 servers ("SCREEN_DB2_SERVER"): the module's row of the
// database server lists. Main queue only.

#include <string>

#include "Controller/Modules/DatabaseServerDataController.h"

class DB2DataController : public DatabaseServerDataController {
public:
    // Registers this list controller and the module's form (DB2DetailViewController) by name.
    static void registerAtStartUp();

    DB2DataController();
    std::string className() const override { return "DB2DataController"; }
};
