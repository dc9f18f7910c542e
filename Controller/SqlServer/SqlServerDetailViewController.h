#pragma once

// The form of a saved SQL Server server.

#include <string>

#include "Controller/Modules/DatabaseServerDetailViewController.h"

class SqlServerDetailViewController : public DatabaseServerDetailViewController {
public:
    SqlServerDetailViewController();
    std::string className() const override { return "SqlServerDetailViewController"; }
};
