/*
 * Opens, deletes, searches and creates stored connections on top of the table data controller. A
 * tapped row goes to getToken, and gotoNextScreen performs the segue with a request of its own, in
 * which a given child id replaces the description's.
 */
#include "screens/ServerDataController.h"

#include "foundation/MessageHelper.h"
#include "foundation/Server.h"
#include "foundation/Util.h"
#include "platform/ui/UIViewController.h"
#include "screens/ScreenData.h"
#include "screens/SegueRequest.h"

void ServerDataController::tapOnDisclosure(std::uint64_t row) { getToken(getRowData(row)); }

void ServerDataController::gotoNextScreen(const std::optional<std::string>& childScreen) {
    auto controller = host();
    auto source = viewController();
    ScreenDataPtr screen = controller ? controller->screen() : nullptr;
    if (!screen || !source) return;
    auto request = SegueRequest::of(screen.get());
    if (childScreen) request->childScreen = *childScreen;
    request->performFrom(*source);
}

bool ServerDataController::deleteRow() {
    auto server = selectedRowData().asObjectOf<Server>();
    // No selection, or a row that is not a Server, answers false, so the delete action skips its
    // refresh.
    if (!server) return false;
    return Server::Delete(server);
}

void ServerDataController::searchData(const std::string& text) {
    if (text.empty()) {
        TableDataController::searchData(text);
        return;
    }
    // The search block is built once from the text and then asked per row; a row that is not a
    // Server never matches.
    filterRows([matches = Server::searchBlock(text)](const Value& row) {
        auto server = row.asObjectOf<Server>();
        return server && matches(*server);
    });
}

std::shared_ptr<Server> ServerDataController::newServer() {
    ServerPtr server;
    try {
        server = Server::Add();
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
        return nullptr;
    }
    if (server) Util::initObjectWithEmptyString(*server);
    return server;
}
