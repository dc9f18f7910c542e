#pragma once

// The form of a database module's saved server: name, server (or data source), port and
// database as the module has them, then the log-in, then Save. The save fills what the
// module defaults when the form has no field for it, encrypts a new or changed password (the
// stored, encrypted text the field shows when nothing was typed is kept as it is), copies
// the values into the server and answers the list's checks and save: the form closes only
// when the server was stored. Each module's form is this class under the module's row.

#include <string>

#include "Controller/Modules/DatabaseServerModule.h"
#include "forms/QuickDetailViewController.h"

class DatabaseServerDetailViewController : public QuickDetailViewController {
public:
    explicit DatabaseServerDetailViewController(const std::string& application);

    const DatabaseServerModule& module() const { return module_; }

    using QuickDetailViewController::createForm;
    FormRootElementPtr createForm() override;
    std::optional<bool> Save(const Value& values) override;
    using QuickDetailViewController::Save;
    CGSize popupContentSize() const override { return module_.popupSize; }

protected:
    // The module's title, "%@" filled with the localized "Server".
    std::string formTitle() const;

private:
    const DatabaseServerModule& module_;
};
