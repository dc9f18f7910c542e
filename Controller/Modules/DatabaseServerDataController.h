#pragma once

// The saved-server list of one database module: the module servers' list under the module's
// row of DatabaseServerModule, which gives the new record's port and database, the columns
// and the checks of a save. Main queue only.

#include <cstdint>
#include <string>
#include <vector>

#include "Controller/Modules/DatabaseServerModule.h"
#include "Controller/Modules/ModuleServersDataController.h"

class DatabaseServerDataController : public ModuleServersDataController {
public:
    explicit DatabaseServerDataController(const std::string& application);

    const DatabaseServerModule& databaseModule() const { return module_; }

    std::vector<std::string> columnHeaders() override;
    std::vector<double> columnWidths() override;
    // The record's fields in the order of the headers; an absent one is an empty cell.
    Array columnValues(std::uint64_t row) override;

protected:
    // The module's port and database.
    void prepareNewServer(Server& server) override;
    // The name (empty, or a duplicate), then the module's checks in order. The password is
    // checked on its clear text: an emptied field stored encrypted is no password.
    std::vector<std::string> validationMessages(const Server& server) override;

private:
    // The first listed server of that name counts as a duplicate, unless the list's last
    // action was edit and it is the server being edited.
    bool isDuplicateName(const std::string& name) const;

    const DatabaseServerModule& module_;
};
