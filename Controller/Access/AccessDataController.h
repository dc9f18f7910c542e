#pragma once

// The list of saved Access databases (stored servers of type 9). A database is added by
// picking its file in the remote file browser, which fills a new record's name, path and user
// for the form; opening one logs on to it through the bridge and goes on to the module's home
// menu. Main queue only.

#include <memory>
#include <string>
#include <vector>

#include "screens/FileBrowserProtocol.h"
#include "Controller/Modules/ModuleServersDataController.h"

class AccessDataController : public ModuleServersDataController, public FileBrowserProtocol {
public:
    AccessDataController();

    // The type of a saved Access database.
    static constexpr std::int64_t serverType = 9;
    // The menu a log-on opens: the saved list's record names the tables list, which leaves
    // the home menu's other lists out of reach.
    static constexpr const char* homeScreen = "SCREEN_ACCESS_HOME";

    std::string className() const override { return "AccessDataController"; }

    // ----- Rows -----

    std::vector<std::string> columnHeaders() override;
    std::vector<double> columnWidths() override;
    Array columnValues(std::uint64_t row) override;

    // ----- Editing -----

    // The remote file browser, its calls under the session token.
    void addRow() override;
    // The picked file as a new record in the form: its name, its full path, user "Admin".
    void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) override;
    // Name (unique), file path and user are required; no password is.
    std::vector<std::string> validationMessages(const Server& server) override;

    // ----- Log-on -----

    // The per-server token cleared, then the log-on; its token opens the home menu.
    void getToken(const Value& row) override;
};
