/*
 * Presents the stored Bridge records as grid rows and carries out what the user does with them:
 * adding, editing, deleting, searching and logging on. A row is a Value holding the Bridge object
 * itself, so methods unwrap it with asObjectOf and leave early when it holds something else. An
 * edit ends in saveRow, which saves only once validationMessages finds nothing wrong. Toolbar
 * actions build their menus on the spot, and work that finishes later (log-on, a delayed video,
 * the demo download) holds the controller weakly and does nothing once it is gone.
 */
#include "screens/BridgeDataController.h"

#include "bridge/BridgeCaller.h"
#include "bridge/ReplyContent.h"
#include "foundation/CryptoHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/NSDictionary+RunTime.h"
#include "foundation/NSManagedObjectContext+Operations.h"
#include "foundation/NSString+MD5.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Server.h"
#include "foundation/Util.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/net/NSURL.h"
#include "platform/store/StringSearch.h"
#include "platform/ui/UINavigationController.h"
#include "screens/MenuItem.h"
#include "screens/ScreenConstants.h"
#include "screens/SegueRequest.h"
#include "toolkit/PopoverView.h"
#include "toolkit/QuorPreviewController.h"
#include "toolkit/WebBrowserController.h"
#include "toolkit/YoutubeViewController.h"

namespace {

constexpr std::int64_t helpButton = 25;
constexpr std::int64_t settingsButton = 28;
constexpr std::int64_t videoButton = 33;
constexpr double videoDelay = 0.1;
// The largest number a 16-bit TCP port can hold; validationMessages accepts it and refuses 65536.
constexpr std::int64_t highestPort = 65535;

// The built-in help videos: the application's introduction, one per server module, and the
// bridge's.
constexpr std::pair<const char*, const char*> kDefaultVideos[] = {
    {"Stelvane", "https://videos.stelvane.example.com/embed/stelvane"},
    {"Quarry for Sql Server", "https://videos.stelvane.example.com/embed/sqlserver"},
    {"Quarry for MySql", "https://videos.stelvane.example.com/embed/mysql"},
    {"Quarry for PostgreSQL", "https://videos.stelvane.example.com/embed/postgresql"},
    {"Quarry for Oracle", "https://videos.stelvane.example.com/embed/oracle"},
    {"Quarry for DB2", "https://videos.stelvane.example.com/embed/db2"},
    {"Quarry for Access", "https://videos.stelvane.example.com/embed/access"},
    {"Quarry for Windows", "https://videos.stelvane.example.com/embed/windows"},
    {"Quarry for TFS", "https://videos.stelvane.example.com/embed/tfs"},
    {"Quarry for Visual Studio", "https://videos.stelvane.example.com/embed/visualstudio"},
    {"Tarrowin Bridge", "https://videos.stelvane.example.com/embed/bridge"},
};

// Missing and empty count alike, because a new record is given empty texts rather than none.
bool isBlank(const std::optional<std::string>& text) { return !text || text->empty(); }

// An absent value becomes an empty Value, not "" or 0, so a cell never shows a number nobody
// entered.
Value optionalValue(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }
// std::int64_t is long on some platforms and long long on others; the cast picks the same Value
// constructor on both.
Value optionalValue(const std::optional<std::int64_t>& number) { return number ? Value(static_cast<long long>(*number)) : Value(); }

// A stored record takes every key of the entry that names one of its properties. The list's
// own keys, and a record number of the maker's that could clash with ours, stay out.
void copyEntry(Dictionary entry, NSManagedObject& record) {
    // The dictionary was taken by value, so these removals do not reach the caller's list.
    entry.remove("RType");
    entry.remove("id");
    classFromDictionary(Value(std::move(entry)), record);
}

}  // namespace

const ActionTable& BridgeDataController::classActions() {
    // Built once, on the first call, starting from the base class's table so that its actions stay
    // available here. A handler that is not declared in this chain cannot be found by its selector
    // name.
    static const ActionTable table = ActionTable::declare<BridgeDataController>(ServerDataController::classActions())
                                         .action("helpTouched:", &BridgeDataController::helpTouched)
                                         .action("settingsTouched:", &BridgeDataController::settingsTouched)
                                         .action("videoTouched:", &BridgeDataController::videoTouched)
                                         .action("quickstartTouched:", &BridgeDataController::quickstartTouched);
    return table;
}

// The unchecked cast is valid because the object is a BridgeDataController. It must already be
// owned by a shared_ptr, so this cannot be called from a constructor.
std::shared_ptr<BridgeDataController> BridgeDataController::bridgeSelf() {
    return std::static_pointer_cast<BridgeDataController>(shared_from_this());
}

// Null when the selected row holds no bridge; deleteRow relies on that.
BridgePtr BridgeDataController::selectedBridge() const { return selectedRowData().asObjectOf<Bridge>(); }

// ----- Rows -----

void BridgeDataController::loadData(const ParentPtr&) {
    Array bridges;
    for (const BridgePtr& bridge : Bridge::GetBridges()) bridges.emplace_back(bridge);
    replaceRows(std::move(bridges));
}

// The tile carries the record itself in Data, so whoever receives the tile can reach the bridge
// and not just its server text.
MenuGridDataPtr BridgeDataController::getMenuGridData(std::uint64_t row) {
    auto bridge = getRowData(row).asObjectOf<Bridge>();
    if (!bridge) return nullptr;
    auto tile = MenuGridData::initWithMenu(bridge->server().value_or(""), "bridge");
    tile->Data = Value(bridge);
    return tile;
}

// Headers, widths and the cells of columnValues are matched by position: six of each, the first
// being the image column, 30 wide and filled with "bridge". A column added here needs its width
// and its value at the same place in the other two.
std::vector<std::string> BridgeDataController::columnHeaders() {
    return {"QDGUDP_Image",         LocalizedStrings::Server(), LocalizedStrings::Port(),
            LocalizedStrings::Timeout(), LocalizedStrings::User(),   LocalizedStrings::SSL()};
}

std::vector<double> BridgeDataController::columnWidths() { return {30, 100, 60, 60, 100, 60}; }

// A row without a bridge gives no cells at all, not six empty ones. A missing SSL value reads as
// No, which agrees with the value beforeEdit fills in.
Array BridgeDataController::columnValues(std::uint64_t row) {
    auto bridge = getRowData(row).asObjectOf<Bridge>();
    if (!bridge) return {};
    return {Value("bridge"),
            optionalValue(bridge->server()),
            optionalValue(bridge->port()),
            optionalValue(bridge->timeout()),
            optionalValue(bridge->userid()),
            Value(bridge->ssl().value_or(false) ? LocalizedStrings::Yes() : LocalizedStrings::No())};
}

void BridgeDataController::searchData(const std::string& text) {
    if (text.empty()) {
        TableDataController::searchData(text);
        return;
    }
    // The search text is folded once, when the filter is made, and compared with each row under
    // the same options; differing options would lose matches. "CAFE" finds a server called
    // "café-01". A bridge without a server is compared as empty text.
    filterRows([needle = foldForComparison(text, caseAndDiacriticInsensitive)](const Value& row) {
        auto bridge = row.asObjectOf<Bridge>();
        return bridge && containsFolded(bridge->server().value_or(""), needle, caseAndDiacriticInsensitive);
    });
}

// ----- Editing -----

void BridgeDataController::addRow() {
    BridgePtr bridge;
    try {
        // Add may throw or answer null. The exception is shown to the user, null ends quietly, and
        // in neither case does the form open.
        bridge = Bridge::Add();
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
        return;
    }
    if (!bridge) return;
    Util::initObjectWithEmptyString(*bridge);
    // Nothing is saved here: the form edits the live record, and saveRow stores it once it passes
    // validation.
    if (auto grid = mainGridViewController()) grid->ShowDetail(Value(bridge));
}

// Only a missing value is filled in; a stored true or false is kept.
void BridgeDataController::beforeEdit(const Value& row) {
    if (auto bridge = row.asObjectOf<Bridge>(); bridge && !bridge->ssl()) bridge->setSsl(false);
}

bool BridgeDataController::deleteRow() {
    BridgePtr bridge = selectedBridge();
    return bridge && Bridge::Delete(bridge);
}

// Rules are checked in the order server, user, password, port, time-out, and each adds at most one
// message. A bridge with an empty server, a user, no password, port 70000 and time-out 15 gives
// the server, password and port messages, in that order.
std::vector<std::string> BridgeDataController::validationMessages(const Bridge& bridge) {
    std::vector<std::string> messages;
    // A blank server skips the duplicate search, so two unfinished bridges are not also reported
    // as duplicates of each other. Without a context the search is skipped too, while the
    // remaining rules still run.
    if (isBlank(bridge.server())) {
        messages.push_back(LocalizedStrings::BridgeServerInvalid());
    } else if (auto context = currentContext()) {
        // Every other bridge, the unsaved ones included: the form has already put the new
        // server into the bridge being edited.
        for (const Value& found : executeWithErrorHandling(*context, Bridge::GetFetchRequest())) {
            auto other = found.asObjectOf<Bridge>();
            // The edited bridge is recognised by its address, so callers must pass the context's
            // own object; a copy would be reported as a duplicate of its original. Servers are
            // compared exactly, so "Host" and "host" count as different.
            if (other && other.get() != &bridge && other->server() == bridge.server()) {
                messages.push_back(LocalizedStrings::DuplicateServer());
                // One match is enough; going on would repeat the same message for each further
                // duplicate.
                break;
            }
        }
    }
    if (isBlank(bridge.userid())) messages.push_back(LocalizedStrings::UserInvalid());
    if (isBlank(bridge.password())) messages.push_back(LocalizedStrings::PasswordInvalid());
    // The test for a missing port comes first because dereferencing an empty optional is
    // undefined. Ports 0 and 65536 fail, 1 and 65535 pass.
    if (!bridge.port() || *bridge.port() < 1 || *bridge.port() > highestPort) messages.push_back(LocalizedStrings::PortInvalid());
    // Only a lower bound applies: 1 is the shortest time-out accepted.
    if (!bridge.timeout() || *bridge.timeout() < 1) messages.push_back(LocalizedStrings::TimeoutInvalid());
    return messages;
}

bool BridgeDataController::saveRow(const Value& row) {
    auto bridge = row.asObjectOf<Bridge>();
    if (!bridge) return false;
    const std::vector<std::string> messages = validationMessages(*bridge);
    if (!messages.empty()) {
        // Nothing is rolled back here, so the values the user typed stay in the record for the
        // next attempt.
        MessageHelper::ShowMultipleMessage(messages, false);
        return false;
    }
    return bridge->Save();
}

// ----- Log-on -----

void BridgeDataController::getToken(const Value& row) {
    auto bridge = row.asObjectOf<Bridge>();
    if (!bridge) return;
    // Both references are weak, so a log-on still waiting for its answer keeps neither this
    // controller nor its host alive.
    std::weak_ptr<BridgeDataController> weak = bridgeSelf();
    std::weak_ptr<BridgeCallerProtocol> delegate = host();
    // A refusal was shown by the bridge client, a failure by the grid: the list stays.
    BridgeCaller::GetToken(bridge, delegate, [weak](const BridgeResponsePtr& response) {
        if (!replySucceeded(response)) return;
        if (auto self = weak.lock()) self->gotoNextScreen();
    });
}

// ----- Help and settings -----

MenuItemPtr BridgeDataController::menuItem(const std::string& text, std::function<void(BridgeDataController&)> action) {
    // The action receives the controller as an argument, so the lambdas passed in need not capture
    // it. The item itself holds only a weak pointer, and choosing it after the controller is gone
    // does nothing.
    std::weak_ptr<BridgeDataController> weak = bridgeSelf();
    return MenuItem::initWithText(text, "newitem", [weak, action = std::move(action)](MenuItem&) {
        if (auto self = weak.lock()) action(*self);
    });
}

std::vector<MenuItemPtr> BridgeDataController::helpMenu() {
    return {menuItem(LocalizedStrings::getLocalizedString("Quick Start"),
                     [](BridgeDataController& self) {
                         self.showUrl(QuorAppDelegate::getUrl(quickStartPage), LocalizedStrings::getLocalizedString("Quick Start"));
                     }),
            menuItem(LocalizedStrings::getLocalizedString("User Guide"), [](BridgeDataController& self) { self.showLocalHelp(); })};
}

std::vector<MenuItemPtr> BridgeDataController::settingsMenu() {
    return {menuItem(LocalizedStrings::Preferences(),
                     [](BridgeDataController& self) {
                         // The bridge list's own form: only its grid shows it.
                         auto screen = self.host();
                         if (!screen || !screen->screen() || !self.mainGridViewController()) return;
                         const Value preferences(QuorAppDelegate::ApplicationDelegate()->currentPreferences());
                         // The lambda captures locals by reference, so it has to run before
                         // openShowingFailure returns.
                         SegueRequest::openShowingFailure([&] {
                             screen->ShowDetail(preferences, Class<DetailForm>::named("PreferencesDetailViewController"), std::nullopt);
                         });
                     }),
            menuItem(LocalizedStrings::getLocalizedString("FIle Browser"), [](BridgeDataController& self) {
                auto screen = self.host();
                auto grid = self.mainGridViewController();
                // BridgeScreenFactory describes the screen with this id. The current screen's
                // toSegue is passed along, which is why the screen is checked for null first.
                if (grid && screen && screen->screen()) grid->showScreen(SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID, screen->screen()->toSegue);
            })};
}

void BridgeDataController::helpTouched(const Value&) {
    if (auto grid = mainGridViewController()) grid->showMenuPopup(helpMenu(), helpButton, true);
}

void BridgeDataController::settingsTouched(const Value&) {
    if (auto grid = mainGridViewController()) grid->showMenuPopup(settingsMenu(), settingsButton, true);
}

void BridgeDataController::videoTouched(const Value&) {
    // The built-in videos appear only when the downloaded list yields no item at all; a single
    // usable link is enough to replace them.
    std::vector<MenuItemPtr> items = linkVideos();
    if (items.empty()) items = defaultVideos();
    if (auto grid = mainGridViewController()) grid->showMenuPopup(std::move(items), videoButton, true);
}

void BridgeDataController::quickstartTouched(const Value&) {
    showUrl(QuorAppDelegate::getUrl(quickStartPage), LocalizedStrings::getLocalizedString("Quick Start"));
}

void BridgeDataController::showUrl(const std::string& address, const std::string&) {
    // Without a grid the screen is treated as absent, and without a navigation controller there is
    // nothing to push onto; both cases end quietly.
    auto screen = mainGridViewController() ? viewController() : nullptr;
    UINavigationController* navigation = screen ? screen->navigationController() : nullptr;
    if (navigation) navigation->pushViewController(WebBrowserController::initWithAddress(address), true);
}

void BridgeDataController::showLocalHelp() {
    auto screen = host();
    auto source = viewController();
    if (!screen || !source || !mainGridViewController()) return;
    // The menu this was chosen from is closed first, so that it is not still up when the preview
    // is presented.
    screen->dismissPopup();
    // If the bundle lacks the file the path is empty, and the preview is still requested, with no
    // URL.
    std::optional<std::string> guide = NSBundle::mainBundle().pathForResource("StelvaneUserGuide", "pdf");
    QuorPreviewController::createPreviewController(guide ? std::optional<NSURL>(NSURL::fileURLWithPath(*guide)) : std::nullopt, source);
}

void BridgeDataController::showVideo(const std::string& address) {
    std::weak_ptr<BridgeDataController> weak = bridgeSelf();
    // The address is captured by copy, since the caller's string may be gone by the time the block
    // runs.
    DispatchQueue::main()->after(videoDelay, [weak, address] {
        if (auto self = weak.lock()) self->showpopupAfterDely(address);
    });
}

void BridgeDataController::showpopupAfterDely(const std::string& address) {
    // Host and grid are looked up now and not before the delay, because the screen may have closed
    // in between.
    auto screen = host();
    if (!screen || !mainGridViewController()) return;
    // The popover is larger than the player by 20 in width and 51 in height: a 1280 by 720 player
    // would ask for 1300 by 771.
    const CGSize size = YoutubeViewController::getHDSize();
    screen->showPopupController(YoutubeViewController::initWithUrl(address, "Stelvane", size), {size.width + 20, size.height + 51},
                              PopoverArrowDirectionNone, nullptr, true);
}

std::vector<MenuItemPtr> BridgeDataController::linkVideos() {
    std::vector<MenuItemPtr> items;
    const Value& links = QuorAppDelegate::ApplicationDelegate()->videoLinks();
    // Anything other than an array gives an empty list, which videoTouched takes as its cue to use
    // the built-in videos.
    if (!links.isArray()) return items;
    for (const Value& link : links.asArray()) {
        if (!link.isDictionary()) continue;
        const std::string address = link.asDictionary().get("url").stringValue();
        items.push_back(menuItem(link.asDictionary().get("name").stringValue(),
                                 [address](BridgeDataController& self) { self.showVideo(address); }));
    }
    return items;
}

std::vector<MenuItemPtr> BridgeDataController::defaultVideos() {
    std::vector<MenuItemPtr> items;
    for (const auto& [title, address] : kDefaultVideos)
        items.push_back(menuItem(title, [address = std::string(address)](BridgeDataController& self) { self.showVideo(address); }));
    return items;
}

// ----- Demonstration servers -----

void BridgeDataController::setupDemoServers() {
    // The list arrives later; if the controller has gone by then, nothing is stored.
    std::weak_ptr<BridgeDataController> weak = bridgeSelf();
    BridgeCaller::SimpleJSONGet(QuorAppDelegate::getProcessSecureUrl(demoServersPath), [weak](const Value& list) {
        if (auto self = weak.lock()) self->SaveDemoServers(list);
    });
}

bool BridgeDataController::saveDemoBridge(Dictionary entry) {
    // This points into the entry, so its last use must come before the entry is moved into
    // copyEntry.
    const Value* server = entry.find("server");
    if (!server || !server->isString()) return false;
    BridgePtr bridge;
    // The loop does not stop at a match, so among several bridges with the same server the last
    // one is updated.
    for (const BridgePtr& saved : Bridge::GetBridges())
        if (saved->server() == server->asString()) bridge = saved;
    if (!bridge) {
        bridge = Bridge::Add();
        if (!bridge) return false;
        // Only a new record is emptied. A bridge found above keeps the values the entry does not
        // mention.
        Util::initObjectWithEmptyString(*bridge);
    }
    // The bridge keeps the digest of its password, never the password.
    if (Value* password = entry.find("password")) {
        *password = Value(MD5(password->stringValue()));
        // The entry's own text was replaced with the digest as well, because copyEntry below also
        // copies the password and would otherwise write the plain text over it.
        bridge->setPassword(password->asString());
    }
    copyEntry(std::move(entry), *bridge);
    return bridge->Save();
}

bool BridgeDataController::saveDemoServer(Dictionary entry) {
    // The type may arrive as a number or as text: "3" and 3 select the same servers. Text that
    // does not give a number is turned away by the check below.
    const Value type = entry.get("type").isString() ? numberFromDecimalText(entry.get("type").asString()) : entry.get("type");
    const Value& name = entry.get("name");
    if (!type.isNumber() || !name.isString()) return false;
    ServerPtr server;
    for (const ServerPtr& saved : Server::GetServer(type.intValue()))
        if (saved->name() == name.asString()) server = saved;
    if (!server) {
        server = Server::Add();
        if (!server) return false;
        Util::initObjectWithEmptyString(*server);
    }
    // The stored password is always the encrypted text.
    if (Value* password = entry.find("password")) {
        std::optional<std::string> encrypted = CryptoHelper::encrypt(password->stringValue());
        if (!encrypted) return false;
        *password = Value(*encrypted);
        // As with the bridge, both the record and the entry receive the converted text, so
        // copyEntry cannot bring the plain one back.
        server->setPassword(*encrypted);
    }
    copyEntry(std::move(entry), *server);
    return server->Save();
}

void BridgeDataController::SaveDemoServers(const Value& list) {
    if (!list.isArray() || list.asArray().empty()) {
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString("There are no demo servers available."), false);
        return;
    }
    const Array& entries = list.asArray();
    std::size_t saved = 0;
    // Position decides the kind of record. If entry 0 is not a dictionary it is skipped, and entry
    // 1 is still stored as a server, not promoted to bridge.
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (!entries[k].isDictionary()) continue;
        // The try sits inside the loop so that one bad entry does not stop those after it; earlier
        // entries have already been through their own Save.
        try {
            if (k == 0 ? saveDemoBridge(entries[k].asDictionary()) : saveDemoServer(entries[k].asDictionary())) ++saved;
        } catch (const NSException&) {
            // A value a record cannot take leaves that one entry out.
            rollback();
        }
    }
    // The bridge counts too, so a list that stores only its bridge still reports success.
    if (saved == 0) {
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString("There are no demo servers available."), false);
        return;
    }
    MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString("Demo Servers added."), false);
    // Reached only when something was stored, so that the new bridge shows in the list.
    refreshView();
}
