#pragma once

// Query Studio's statements on a MySQL server, in the schema ("SCHEMA_NAME") of the database
// selected on the databases list above the studio.

#include <string>

#include "Controller/QueryStudio/QueryDataController.h"

class MySqlQueryDataController : public QueryDataController {
public:
    MySqlQueryDataController();
    std::string className() const override { return "MySqlQueryDataController"; }
};
