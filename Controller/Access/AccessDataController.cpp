#include "Controller/Access/AccessDataController.h"

#include "bridge/BridgeCaller.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/Util.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UIViewController.h"
#include "screens/ScreenConstants.h"

namespace {

constexpr double columnWidth = 100;
constexpr const char* image = "access";
constexpr const char* newUser = "Admin";

}  // namespace

AccessDataController::AccessDataController() : ModuleServersDataController(APP_ACCESS, image) {}

// ----- Rows -----

std::vector<std::string> AccessDataController::columnHeaders() {
    return {LocalizedStrings::Name(), LocalizedStrings::Database(), LocalizedStrings::User()};
}

std::vector<double> AccessDataController::columnWidths() { return {columnWidth, columnWidth, columnWidth}; }

Array AccessDataController::columnValues(std::uint64_t row) {
    ServerPtr server = serverAt(row);
    if (!server) return {};
    return {text(server->name()), text(server->server()), text(server->user())};
}

// ----- Editing -----

void AccessDataController::addRow() {
    // The browser lists the bridge machine's files under the session token.
    BridgeCaller::setAppToken(std::nullopt);
    auto controller = host();
    if (!controller) return;
    controller->showFileBrowser(false, "*.*", "Access", "", LocalizedStrings::Open(),
                                std::dynamic_pointer_cast<FileBrowserProtocol>(shared_from_this()));
}

void AccessDataController::fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog&) {
    if (!file) return;
    ServerPtr server = newServer();
    if (!server) return;
    server->setUser(std::string(newUser));
    server->setServer(file->fullName());
    server->setName(file->name());
    // The form is an add form, whatever the browser's own buttons did meanwhile.
    setLastClickedButton(1);
    if (auto grid = mainGridViewController()) grid->ShowDetail(Value(server));
}

std::vector<std::string> AccessDataController::validationMessages(const Server& server) {
    std::vector<std::string> messages;
    // Another database of the name: an edited one may keep its own, but not take another's.
    if (isEmpty(server.name())) messages.push_back(LocalizedStrings::NameInvalid());
    else if (otherNamed(*server.name(), server)) messages.push_back(LocalizedStrings::DuplicateEntry());
    if (isEmpty(server.server())) messages.push_back(LocalizedStrings::DatabaseInvalid());
    if (isEmpty(server.user())) messages.push_back(LocalizedStrings::UserInvalid());
    return messages;
}

// ----- Log-on -----

void AccessDataController::getToken(const Value& row) {
    auto server = row.asObjectOf<Server>();
    if (!server) return;
    BridgeCaller::setAppToken(std::nullopt);
    std::weak_ptr<AccessDataController> weak = std::dynamic_pointer_cast<AccessDataController>(shared_from_this());
    auto delegate = host();
    // The handler runs only once the reply's token has become the per-server token.
    BridgeCaller::GetAccessToken(server, delegate, [weak](const BridgeResponsePtr&) {
        if (auto self = weak.lock()) self->gotoNextScreen(homeScreen);
    });
}
