#pragma once

// The form of a saved DB2 server.

#include <string>

#include "Controller/Modules/DatabaseServerDetailViewController.h"

class DB2DetailViewController : public DatabaseServerDetailViewController {
public:
    DB2DetailViewController();
    std::string className() const override { return "DB2DetailViewController"; }
};
