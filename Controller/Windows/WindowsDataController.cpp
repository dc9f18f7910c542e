/*
 * Gives the list of saved Windows machines its columns and its rules for a valid entry, on top of
 * the shared server list. Headers, widths and values are three parallel lists of four, so a column
 * is added, removed or moved in all three together.
 */
#include "Controller/Windows/WindowsDataController.h"

#include "foundation/LocalizedStrings.h"
#include "screens/ScreenConstants.h"

WindowsDataController::WindowsDataController() : ModuleServersDataController(APP_WINDOWS, "windows") {}

std::vector<std::string> WindowsDataController::columnHeaders() {
    return {LocalizedStrings::Name(), LocalizedStrings::Machine(), LocalizedStrings::User(), LocalizedStrings::Domain()};
}

std::vector<double> WindowsDataController::columnWidths() { return {100, 100, 100, 100}; }

Array WindowsDataController::columnValues(std::uint64_t row) {
    ServerPtr server = serverAt(row);
    // A row with no server behind it gives an empty array, not four blank texts.
    if (!server) return {};
    return {text(server->name()), text(server->server()), text(server->user()), text(server->domain())};
}

std::vector<std::string> WindowsDataController::validationMessages(const Server& server) {
    std::vector<std::string> messages;
    // The empty test comes first because the duplicate test dereferences the name. A name
    // therefore adds at most one message, and a server with all five texts empty gets five.
    if (isEmpty(server.name())) messages.push_back(LocalizedStrings::NameInvalid());
    // The machine being edited keeps its own name.
    else if (otherNamed(*server.name(), server)) messages.push_back(LocalizedStrings::DuplicateEntry());
    if (isEmpty(server.server())) messages.push_back(LocalizedStrings::MachineInvalid());
    if (isEmpty(server.user())) messages.push_back(LocalizedStrings::UserInvalid());
    if (isEmpty(server.password())) messages.push_back(LocalizedStrings::PasswordInvalid());
    if (isEmpty(server.domain())) messages.push_back(LocalizedStrings::DomainInvalid());
    return messages;
}
