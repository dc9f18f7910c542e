/*
 * Reads the stored machines of one server type into rows and presents each as a tile or as five
 * columns. Adding hands a fresh machine to the detail form; saving sets the type, runs the checks,
 * and either shows what failed or stores the record. Logging on is asynchronous, so its reply
 * reaches the list through a weak pointer and opens the workspace only while the list still
 * exists.
 */
#include "Controller/VisualStudio/VisualStudioDataController.h"

#include "bridge/BridgeCaller.h"
#include "bridge/ReplyContent.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/NSManagedObjectContext+Operations.h"
#include "foundation/Util.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UIViewController.h"
#include "screens/MenuGridData.h"

namespace {

// The largest number a TCP port can have.
constexpr std::int64_t highestPort = 65535;

// A missing text and an empty one fail alike. Nothing is trimmed, so a text of spaces passes.
bool isBlank(const std::optional<std::string>& text) { return !text || text->empty(); }

// No value stays no value: a missing text remains distinct from an empty one, and a missing port
// from 0.
Value optionalValue(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }
Value optionalValue(const std::optional<std::int64_t>& number) { return number ? Value(static_cast<long long>(*number)) : Value(); }

}  // namespace

// The parent is ignored, as the rows depend on the stored type alone.
void VisualStudioDataController::loadData(const ParentPtr&) {
    Array machines;
    for (const ServerPtr& server : Server::GetServer(serverType)) machines.emplace_back(server);
    replaceRows(std::move(machines));
}

MenuGridDataPtr VisualStudioDataController::getMenuGridData(std::uint64_t row) {
    auto server = getRowData(row).asObjectOf<Server>();
    if (!server) return nullptr;
    auto tile = MenuGridData::initWithMenu(server->name().value_or(""), "tfs");
    // The tile carries the machine itself, so its receiver needs no row number to reach the
    // record.
    tile->Data = Value(server);
    return tile;
}

// Headers, widths and values are matched by position, so a column added here needs its entry at
// the same place in columnWidths and columnValues.
std::vector<std::string> VisualStudioDataController::columnHeaders() {
    return {LocalizedStrings::Name(), LocalizedStrings::Server(), LocalizedStrings::Port(), LocalizedStrings::User(),
            LocalizedStrings::SSL()};
}

std::vector<double> VisualStudioDataController::columnWidths() { return {100, 100, 60, 100, 60}; }

Array VisualStudioDataController::columnValues(std::uint64_t row) {
    auto server = getRowData(row).asObjectOf<Server>();
    if (!server) return {};
    // An unset SSL value reads as No, the same meaning beforeEdit gives it.
    return {optionalValue(server->name()), optionalValue(server->server()), optionalValue(server->port()),
            optionalValue(server->user()), Value(server->ssl().value_or(false) ? LocalizedStrings::Yes() : LocalizedStrings::No())};
}

void VisualStudioDataController::addRow() {
    ServerPtr server = newServer();
    if (!server) return;
    // Set before the form opens, so that the form starts with the port filled in.
    server->setPort(defaultPort);
    if (auto grid = mainGridViewController()) grid->ShowDetail(Value(server));
}

void VisualStudioDataController::beforeEdit(const Value& row) {
    // This tests whether a value is present, not whether it is true: a stored true or false is
    // left alone.
    if (auto server = row.asObjectOf<Server>(); server && !server->ssl()) server->setSsl(false);
}

// The rules are independent, so one call can report several faults: a machine with only a valid
// port gives four messages, for name, server, user and password.
std::vector<std::string> VisualStudioDataController::validationMessages(const Server& server) {
    std::vector<std::string> messages;
    if (isBlank(server.name())) {
        messages.push_back(LocalizedStrings::NameInvalid());
    } else if (auto context = currentContext()) {
        // Every other machine, unsaved ones included: the form has already put the new name
        // into the machine being edited. Names differing only in case are different names.
        for (const Value& found : executeWithErrorHandling(*context, Server::GetFetchRequest(serverType))) {
            auto other = found.asObjectOf<Server>();
            // Compared by address, since the machine being checked can be among those fetched and
            // would otherwise count as its own duplicate.
            if (other && other.get() != &server && other->name() == server.name()) {
                messages.push_back(LocalizedStrings::DuplicateServer());
                break;
            }
        }
    }
    if (isBlank(server.server())) messages.push_back(LocalizedStrings::ServerInvalid());
    if (isBlank(server.user())) messages.push_back(LocalizedStrings::UserInvalid());
    if (isBlank(server.password())) messages.push_back(LocalizedStrings::PasswordInvalid());
    // Presence is tested first because an empty optional must not be dereferenced. 1 and 65535
    // pass, 0 and 65536 do not.
    if (!server.port() || *server.port() < 1 || *server.port() > highestPort) messages.push_back(LocalizedStrings::PortInvalid());
    return messages;
}

bool VisualStudioDataController::saveRow(const Value& row) {
    auto server = row.asObjectOf<Server>();
    if (!server) return false;
    // loadData fetches by this type, so it has to be in place before the machine is stored.
    server->setType(serverType);
    const std::vector<std::string> messages = validationMessages(*server);
    if (!messages.empty()) {
        MessageHelper::ShowMultipleMessage(messages, false);
        return false;
    }
    return server->Save();
}

void VisualStudioDataController::getToken(const Value& row) {
    auto server = row.asObjectOf<Server>();
    if (!server) return;
    // Held weakly so that a pending log-on does not keep a closed list alive.
    std::weak_ptr<VisualStudioDataController> weak = std::static_pointer_cast<VisualStudioDataController>(shared_from_this());
    std::weak_ptr<BridgeCallerProtocol> delegate = host();
    // A refusal was shown by the bridge client, a failure by the list: the list stays.
    BridgeCaller::GetVisualStudioToken(server, delegate, [weak](const BridgeResponsePtr& response) {
        if (!replySucceeded(response)) return;
        if (auto self = weak.lock()) self->gotoNextScreen();
    });
}
