#pragma once

// Query Studio's statements on an Access database; they need no context.

#include <string>

#include "Controller/QueryStudio/QueryDataController.h"

class AccessQueryDataController : public QueryDataController {
public:
    AccessQueryDataController();
    std::string className() const override { return "AccessQueryDataController"; }
};
