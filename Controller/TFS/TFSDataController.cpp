/*
 * Supplies the saved-server list with its three columns and the checks a server must pass. The
 * password is checked but not shown in a column.
 */
#include "Controller/TFS/TFSDataController.h"

#include "foundation/LocalizedStrings.h"
#include "screens/ScreenConstants.h"

TFSDataController::TFSDataController() : ModuleServersDataController(APP_TFS, "tfs") {}

std::vector<std::string> TFSDataController::columnHeaders() {
    return {LocalizedStrings::Name(), LocalizedStrings::TFSUrl(), LocalizedStrings::User()};
}

// One width per header, in the same order as the cells below.
std::vector<double> TFSDataController::columnWidths() { return {100, 200, 100}; }

Array TFSDataController::columnValues(std::uint64_t row) {
    // A row without a server gives no cells.
    ServerPtr server = serverAt(row);
    if (!server) return {};
    return {text(server->name()), text(server->server()), text(server->user())};
}

std::vector<std::string> TFSDataController::validationMessages(const Server& server) {
    // Collects every complaint; an empty result means these checks passed.
    std::vector<std::string> messages;
    if (isEmpty(server.name())) messages.push_back(LocalizedStrings::NameInvalid());
    if (isEmpty(server.server())) messages.push_back(LocalizedStrings::TFSUrlIsInvalid());
    if (isEmpty(server.user())) messages.push_back(LocalizedStrings::UserInvalid());
    if (isEmpty(server.password())) messages.push_back(LocalizedStrings::PasswordInvalid());
    return messages;
}
