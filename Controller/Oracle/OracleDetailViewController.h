#pragma once

// The form of a saved Oracle server.

#include <string>

#include "Controller/Modules/DatabaseServerDetailViewController.h"

class OracleDetailViewController : public DatabaseServerDetailViewController {
public:
    OracleDetailViewController();
    std::string className() const override { return "OracleDetailViewController"; }
};
