#pragma once

// The base of a module's saved-server form: entries bound to the server's fields, and a save
// that stores a newly typed password encrypted (a stored one, shown as it is kept, is left
// alone), puts the values into the server and hands it to the list's checks and save. Its
// rows come from the form base (textEntry, portEntry, passwordEntry).

#include <string>

#include "forms/FormEntryElement.h"
#include "forms/QuickDetailViewController.h"
#include "foundation/Server.h"

class ModuleServerDetailViewController : public QuickDetailViewController {
public:
    std::string className() const override { return "ModuleServerDetailViewController"; }

    // The values into the server, then the list's checks and save; true when saved.
    std::optional<bool> Save(const Value& values) override;
    using QuickDetailViewController::Save;

protected:
    // Runs before the values go into the server.
    virtual void prepare(Server& server) {}
};
