#pragma once

// The form of a saved PostgreSQL server (the generic server form under the module's title).

#include <string>

#include "Controller/Modules/DatabaseServerDetailViewController.h"

class PostgreSqlDetailViewController : public DatabaseServerDetailViewController {
public:
    PostgreSqlDetailViewController();
    std::string className() const override { return "PostgreSqlDetailViewController"; }

    using DatabaseServerDetailViewController::createForm;
    FormRootElementPtr createForm() override;
};
