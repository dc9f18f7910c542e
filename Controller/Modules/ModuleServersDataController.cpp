#include "Controller/Modules/ModuleServersDataController.h"

#include <map>

#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/NSManagedObjectContext+Operations.h"
#include "foundation/Util.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UIViewController.h"

namespace {

const ServerModule& moduleOf(const std::string& application) {
    const ServerModule* module = ServerModule::forApplication(application);
    if (!module) throw NSException("STVException", "No server module for " + application);
    return *module;
}

// A saved server's type as the store holds it, in the order told: numbers, then what another
// program wrote in their place (“MySql”, quoted so that each reads as the text it is), then an
// empty text and none (both told in words: "an empty type", "no type").
struct StoredType {
    enum Kind { Number, Other, Empty, Nothing } kind;
    std::int64_t number = 0;
    std::string text;

    static StoredType of(const Server& server) {
        if (std::optional<std::int64_t> type = server.type()) return {Number, *type, {}};
        const Value& stored = server.unreadableStoredType();
        if (stored.isNone()) return {Nothing, 0, {}};
        if (stored.isString() && stored.asString().empty()) return {Empty, 0, {}};
        return {Other, 0, stored.isString() ? "“" + stored.asString() + "”" : stored.description()};
    }
    // A type with no name of its own: a sentence tells it with "with", not "of type".
    bool unnamed() const { return kind == Empty || kind == Nothing; }
    std::string label() const {
        if (kind == Nothing) return LocalizedStrings::getLocalizedString("no type");
        if (kind == Empty) return LocalizedStrings::getLocalizedString("an empty type");
        return kind == Number ? std::to_string(number) : text;
    }
    auto operator<=>(const StoredType&) const = default;
};

// "42, “MySql” and no type": commas between the labels, "and" before the last.
std::string listOfTypes(const std::map<StoredType, std::size_t>& unknown) {
    std::string types;
    std::size_t told = 0;
    for (const auto& [type, records] : unknown) {
        if (told == 0) types = type.label();
        else if (told + 1 < unknown.size()) types += ", " + type.label();
        else types = LocalizedStrings::getMessageWithFormat("%@ and %@", {Value(types), Value(type.label())});
        ++told;
    }
    return types;
}

// Servers whose types have no name: "with no type", "with an empty type", or both.
std::string unnamedServersMessage(const std::map<StoredType, std::size_t>& unknown, std::size_t count) {
    if (unknown.size() > 1)
        return LocalizedStrings::getMessageWithFormat(
            "%@ saved servers with an empty type or no type could not be shown: they are kept in the store.",
            {Value(static_cast<long long>(count))});
    if (unknown.begin()->first.kind == StoredType::Empty) {
        if (count == 1)
            return LocalizedStrings::getLocalizedString("A saved server with an empty type could not be shown: it is kept in the store.");
        return LocalizedStrings::getMessageWithFormat(
            "%@ saved servers with an empty type could not be shown: they are kept in the store.",
            {Value(static_cast<long long>(count))});
    }
    if (count == 1)
        return LocalizedStrings::getLocalizedString("A saved server with no type could not be shown: it is kept in the store.");
    return LocalizedStrings::getMessageWithFormat("%@ saved servers with no type could not be shown: they are kept in the store.",
                                                  {Value(static_cast<long long>(count))});
}

// "3 saved servers of types 12 and 42 ...": how many records no module lists, and their types.
std::string unknownServersMessage(const std::map<StoredType, std::size_t>& unknown) {
    std::size_t count = 0;
    bool named = false;
    for (const auto& [type, records] : unknown) {
        count += records;
        named = named || !type.unnamed();
    }
    // Servers without a type's name are told so in a sentence of their own, not as "of type no type".
    if (!named) return unnamedServersMessage(unknown, count);
    const std::string types = listOfTypes(unknown);
    if (count == 1)
        return LocalizedStrings::getMessageWithFormat(
            "A saved server of type %@ could not be shown: this version does not know that type; it is kept in the store.",
            {Value(types)});
    if (unknown.size() == 1)
        return LocalizedStrings::getMessageWithFormat(
            "%@ saved servers of type %@ could not be shown: this version does not know that type; they are kept in the store.",
            {Value(static_cast<long long>(count)), Value(types)});
    return LocalizedStrings::getMessageWithFormat(
        "%@ saved servers of types %@ could not be shown: this version does not know those types; they are kept in the store.",
        {Value(static_cast<long long>(count)), Value(types)});
}

}  // namespace

std::weak_ptr<NSManagedObjectContext> ModuleServersDataController::toldOfUnknownServers_;

void ModuleServersDataController::tellOfUnknownServers() {
    NSManagedObjectContextPtr context = currentContext();
    if (!context || toldOfUnknownServers_.lock() == context) return;
    toldOfUnknownServers_ = context;
    std::map<StoredType, std::size_t> unknown;
    for (const Value& record : executeWithErrorHandling(*context, Server::GetFetchRequest())) {
        auto server = record.asObjectOf<Server>();
        if (!server) continue;
        // A newer version's kind of server, or a damaged record: no list fetches it, nothing deletes it.
        if (!server->type() || !ServerModule::forType(*server->type())) ++unknown[StoredType::of(*server)];
    }
    if (!unknown.empty()) MessageHelper::ShowMessage(unknownServersMessage(unknown), false);
}

ModuleServersDataController::ModuleServersDataController(const std::string& application, std::string image)
    : module_(moduleOf(application)), image_(std::move(image)) {}

ServerPtr ModuleServersDataController::serverAt(std::uint64_t row) const { return getRowData(row).asObjectOf<Server>(); }

// ----- Rows -----

void ModuleServersDataController::loadData(const ParentPtr&) {
    Array servers;
    for (const ServerPtr& server : Server::GetServer(module_.type)) servers.emplace_back(server);
    replaceRows(std::move(servers));
    tellOfUnknownServers();
}

std::shared_ptr<MenuGridData> ModuleServersDataController::getMenuGridData(std::uint64_t row) {
    ServerPtr server = serverAt(row);
    if (!server) return nullptr;
    auto tile = MenuGridData::initWithMenu(server->name().value_or(""), image_);
    tile->Data = Value(server);
    return tile;
}

// ----- Editing -----

void ModuleServersDataController::addRow() {
    auto controller = host();
    if (!controller || !controller->screen()) return;
    ServerPtr server = newServer();
    if (!server) return;
    prepareNewServer(*server);
    controller->ShowDetail(Value(server), controller->screen()->detailViewController, std::nullopt);
}

ServerPtr ModuleServersDataController::otherNamed(const std::string& name, const Server& server) const {
    // The list's rows, not a fetch: fetching discards the unsaved edits being checked.
    for (const Value& row : rows()) {
        auto other = row.asObjectOf<Server>();
        if (other && other.get() != &server && other->name() == name) return other;
    }
    return nullptr;
}

bool ModuleServersDataController::saveRow(const Value& row) {
    auto server = row.asObjectOf<Server>();
    if (!server) return false;
    server->setType(module_.type);
    const std::vector<std::string> messages = validationMessages(*server);
    if (!messages.empty()) {
        MessageHelper::ShowMultipleMessage(messages, false);
        return false;
    }
    return server->Save();
}

// ----- Log-on -----

void ModuleServersDataController::getToken(const Value& row) {
    auto server = row.asObjectOf<Server>();
    if (!server) return;
    std::weak_ptr<ModuleServersDataController> weak =
        std::static_pointer_cast<ModuleServersDataController>(shared_from_this());
    // The log-on calls its handler only once the reply's token is the per-server token; a
    // refusal was shown by the bridge client, a failure by the list: the list stays.
    module_.logOn(server, host(), [weak](const BridgeResponsePtr&) {
        if (auto self = weak.lock()) self->gotoNextScreen();
    });
}
