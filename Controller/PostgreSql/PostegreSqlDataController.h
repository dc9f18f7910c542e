#pragma once

// The list of saved PostgreSQL servers ("SCREEN_POSTGRESQL_SERVER"): the module's row of the
// database server lists. Main queue only.

#include <string>

#include "Controller/Modules/DatabaseServerDataController.h"

class PostegreSqlDataController : public DatabaseServerDataController {
public:
    // Registers this list controller and the module's form (PostgreSqlDetailViewController) by name.
    static void registerAtStartUp();

    PostegreSqlDataController();
    std::string className() const override { return "PostegreSqlDataController"; }
};
