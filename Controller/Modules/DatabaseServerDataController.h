#pragma once

// The saved-server list of one database module: the stored servers of the module's type as
// tiles named after them or as columns, searched by name, added with the module's defaults
// and checked before they are stored. Opening one logs on through the module's own call;
// once the per-server token has come back the list's segue leads into the module. Each
// module's list controller is this class under the module's row of DatabaseServerModule.
// Main queue only.

#include <cstdint>
#include <string>
#include <vector>

#include "Controller/Modules/DatabaseServerModule.h"
#include "foundation/Server.h"
#include "screens/ServerDataController.h"

class DatabaseServerDataController : public ServerDataController {
public:
    explicit DatabaseServerDataController(const std::string& application);

    const DatabaseServerModule& module() const { return module_; }

    // ----- Rows -----

    // The saved servers of the module's type, unsaved changes discarded.
    void loadData(const ParentPtr& parent) override;
    // The server's name beside the module's image.
    MenuGridDataPtr getMenuGridData(std::uint64_t row) override;
    std::vector<std::string> columnHeaders() override;
    std::vector<double> columnWidths() override;
    // The record's fields in the order of the headers; an absent one is an empty cell.
    Array columnValues(std::uint64_t row) override;
    // Servers whose name contains the text, case and accents aside.
    void searchData(const std::string& text) override;

    // ----- Editing -----

    // A new server (next id, empty texts, the module's port and database) in the form.
    void addRow() override;
    // Sets the module's type, then stores the server when every check holds; otherwise one
    // Information alert lists every failing check and nothing is stored. False as well when
    // the store refused the save (it has shown its error): the form stays open.
    bool saveRow(const Value& row) override;
    // The messages of the failing checks, in the order they are shown; empty when none fails.
    std::vector<std::string> validationMessages(const Server& server) const;

    // ----- Log-on -----

    // The module's log-on with the server, the list's screen showing its progress.
    void getToken(const Value& row) override;

private:
    // The first listed server of that name counts as a duplicate, unless the list's last
    // action was edit and it is the server being edited.
    bool isDuplicateName(const std::string& name) const;

    const DatabaseServerModule& module_;
};
