#include "Controller/Access/AccessDataController.h"

#include "bridge/BridgeCaller.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/Util.h"
#include "platform/foundation/NSException.h"
#include "screens/MainCollectionViewController.h"

namespace {

constexpr std::uint64_t editButton = 2;
constexpr double columnWidth = 100;
constexpr const char* image = "access";
constexpr const char* newUser = "Admin";

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

Value cell(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }

}  // namespace

// ----- Rows -----

void AccessDataController::loadData(const ParentPtr&) {
    Array servers;
    for (const ServerPtr& server : Server::GetServer(serverType)) servers.emplace_back(server);
    replaceRows(std::move(servers));
}

MenuGridDataPtr AccessDataController::getMenuGridData(std::uint64_t row) {
    auto server = getRowData(row).asObjectOf<Server>();
    if (!server) return nullptr;
    auto tile = MenuGridData::initWithMenu(server->name().value_or(""), image);
    tile->Data = Value(server);
    return tile;
}

std::vector<std::string> AccessDataController::columnHeaders() {
    return {LocalizedStrings::Name(), LocalizedStrings::Database(), LocalizedStrings::User()};
}

std::vector<double> AccessDataController::columnWidths() { return {columnWidth, columnWidth, columnWidth}; }

Array AccessDataController::columnValues(std::uint64_t row) {
    auto server = getRowData(row).asObjectOf<Server>();
    if (!server) return {};
    return {cell(server->name()), cell(server->server()), cell(server->user())};
}

void AccessDataController::searchData(const std::string& text) {
    if (text.empty()) {
        TableDataController::searchData(text);
        return;
    }
    filterRows(text, [matches = Server::searchBlock(text)](const Value& row) {
        auto server = row.asObjectOf<Server>();
        return server && matches(*server);
    });
}

// ----- Editing -----

void AccessDataController::addRow() {
    // The browser lists the bridge machine's files under the session token.
    BridgeCaller::setAppToken(std::nullopt);
    auto controller = screenViewController();
    if (!controller) return;
    controller->showFileBrowser(false, "*.*", "Access", "", LocalizedStrings::Open(),
                                std::dynamic_pointer_cast<FileBrowserProtocol>(shared_from_this()));
}

void AccessDataController::fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog&) {
    if (!file) return;
    ServerPtr server;
    try {
        server = Server::Add();
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
        return;
    }
    if (!server) return;
    Util::initObjectWithEmptyString(*server);
    server->setUser(std::string(newUser));
    server->setServer(file->fullName());
    server->setName(file->name());
    // The form is an add form, whatever the browser's own buttons did meanwhile.
    setLastClickedButton(1);
    if (auto grid = gridScreen()) grid->ShowDetail(Value(server));
}

std::vector<std::string> AccessDataController::validationMessages(const Server& server) const {
    std::vector<std::string> messages;
    if (isEmpty(server.name())) {
        messages.push_back(LocalizedStrings::NameInvalid());
    } else {
        // The list's rows, not a fetch: fetching would discard the edits being checked. The
        // edited record is passed over wherever it stands: renamed in memory, it would
        // otherwise match itself before the database whose name it took.
        const ServerPtr edited = lastClickedButton() == editButton ? selectedRowData().asObjectOf<Server>() : nullptr;
        for (const Value& row : rows()) {
            auto other = row.asObjectOf<Server>();
            if (!other || other.get() == &server || other == edited || other->name() != server.name()) continue;
            messages.push_back(LocalizedStrings::DuplicateEntry());
            break;
        }
    }
    if (isEmpty(server.server())) messages.push_back(LocalizedStrings::DatabaseInvalid());
    if (isEmpty(server.user())) messages.push_back(LocalizedStrings::UserInvalid());
    return messages;
}

bool AccessDataController::saveRow(const Value& row) {
    auto server = row.asObjectOf<Server>();
    if (!server) return false;
    server->setType(serverType);
    const std::vector<std::string> messages = validationMessages(*server);
    if (!messages.empty()) {
        MessageHelper::ShowMultipleMessage(messages, false);
        return false;
    }
    return server->Save();
}

// ----- Log-on -----

void AccessDataController::getToken(const Value& row) {
    auto server = row.asObjectOf<Server>();
    if (!server) return;
    BridgeCaller::setAppToken(std::nullopt);
    std::weak_ptr<AccessDataController> weak = std::static_pointer_cast<AccessDataController>(shared_from_this());
    auto delegate = std::dynamic_pointer_cast<BridgeCallerProtocol>(viewController());
    // The handler runs only once the reply's token has become the per-server token.
    BridgeCaller::GetAccessToken(server, delegate, [weak](const BridgeResponsePtr&) {
        auto self = weak.lock();
        auto controller = self ? self->screenViewController() : nullptr;
        if (!controller || !controller->screen()) return;
        controller->screen()->swapForOneSegue({.childscreen = homeScreen}, [&] { self->gotoNextScreen(); });
    });
}
