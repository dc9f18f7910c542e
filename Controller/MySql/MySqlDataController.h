#pragma once

// The list of saved MySQL servers ("SCREEN_MYSQL_SERVER"): the module's row of the
// database server lists. Main queue only.

#include <string>

#include "Controller/Modules/DatabaseServerDataController.h"

class MySqlDataController : public DatabaseServerDataController {
public:
    // Registers this list controller and the module's form (MySqlDetailViewController) by name.
    static void registerAtStartUp();

    MySqlDataController();
    std::string className() const override { return "MySqlDataController"; }
};
