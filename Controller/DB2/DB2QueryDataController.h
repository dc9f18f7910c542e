#pragma once

// Query Studio's statements on a DB2 server, in the schema ("SCHEMANAME") selected on the schemas
// list above the studio.

#include <string>

#include "Controller/QueryStudio/QueryDataController.h"

class DB2QueryDataController : public QueryDataController {
public:
    DB2QueryDataController();
    std::string className() const override { return "DB2QueryDataController"; }
};
