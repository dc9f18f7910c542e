#pragma once

// Query Studio's statements on an Oracle server, as the owner ("USERNAME") selected on the users
// list above the studio.

#include <string>

#include "Controller/QueryStudio/QueryDataController.h"

class OracleQueryDataController : public QueryDataController {
public:
    OracleQueryDataController();
    std::string className() const override { return "OracleQueryDataController"; }
};
