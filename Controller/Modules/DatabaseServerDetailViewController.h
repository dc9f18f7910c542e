#pragma once

// The form of a database module's saved server: name, server (or data source), port and
// database as the module has them, then the log-in, then Save. Before the save's values go
// into the server it takes the module's port and database, which a field of the form
// overrides; the rest is the module server form's save. Each module's form is this class
// under the module's row.

#include <string>

#include "Controller/Modules/DatabaseServerModule.h"
#include "Controller/Modules/ModuleServerDetailViewController.h"

class DatabaseServerDetailViewController : public ModuleServerDetailViewController {
public:
    explicit DatabaseServerDetailViewController(const std::string& application);

    const DatabaseServerModule& module() const { return module_; }

    using QuickDetailViewController::createForm;
    FormRootElementPtr createForm() override;
    CGSize popupContentSize() const override { return module_.popupSize; }

protected:
    // The module's port and database, for a form without fields for them.
    void prepare(Server& server) override;
    // The module's title, "%@" filled with the localized "Server".
    std::string formTitle() const;

private:
    // A copy: the form may be built on another queue while the program ends and destroys the
    // table of modules.
    const DatabaseServerModule module_;
};
