#pragma once

// Query Studio's statements on a PostgreSQL server, in the database ("datname") selected on the
// databases list above the studio.

#include <string>

#include "Controller/QueryStudio/QueryDataController.h"

class PostgreSqlQueryDataController : public QueryDataController {
public:
    PostgreSqlQueryDataController();
    std::string className() const override { return "PostgreSqlQueryDataController"; }
};
