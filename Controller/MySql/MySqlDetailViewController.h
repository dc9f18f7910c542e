#pragma once

// The form of a saved MySQL server.

#include <string>

#include "Controller/Modules/DatabaseServerDetailViewController.h"

class MySqlDetailViewController : public DatabaseServerDetailViewController {
public:
    MySqlDetailViewController();
    std::string className() const override { return "MySqlDetailViewController"; }
};
