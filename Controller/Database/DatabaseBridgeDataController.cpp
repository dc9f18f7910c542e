/*
 * Holds the steps that database bridge controllers share: reading values off the screens, asking
 * the bridge for a script and opening the next screen. A script goes from scriptObject through
 * sendScript to a reply handler, which takes the text from the reply and passes it to
 * openQueryStudio. requireValue tells the user about a missing value and returns nothing, so a
 * caller only has to stop. Most steps begin at host() and its screen, and the methods that open
 * screens do nothing without them.
 */
#include "Controller/Database/DatabaseBridgeDataController.h"

#include "bridge/BridgeCaller.h"
#include "bridge/ReplyContent.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"
#include "screens/GridViewControllerProtocol.h"
#include "screens/ScreenConstants.h"
#include "screens/SegueRequest.h"

namespace {

// Every occurrence of `quote` written twice.
std::string doubled(const std::string& text, char quote) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        out += c;
        if (c == quote) out += c;
    }
    return out;
}

}  // namespace

// Only the closing bracket is doubled, as it alone would end the name early: a]b becomes [a]]b],
// while a[b becomes [a[b].
std::string DatabaseBridgeDataController::bracketed(const std::string& text) { return "[" + doubled(text, ']') + "]"; }

std::string DatabaseBridgeDataController::backticked(const std::string& text) { return "`" + doubled(text, '`') + "`"; }

// ----- The screen and its rows -----

std::shared_ptr<BridgeScreenData> DatabaseBridgeDataController::shownScreen() const {
    auto controller = host();
    // Null without a host, and also when the host's screen is not a BridgeScreenData.
    return controller ? std::dynamic_pointer_cast<BridgeScreenData>(controller->screen()) : nullptr;
}

bool DatabaseBridgeDataController::isShownScreen(const std::string& screenId) const {
    auto screen = shownScreen();
    return screen && screen->id == screenId;
}

Value DatabaseBridgeDataController::valueOnScreen(const std::string& screenId, const std::string& column) const {
    auto controller = host();
    // The search starts at the host's parent node; the screen id decides which screen's row is
    // read.
    return getColumnValueInScreen(Value(screenId), column, controller ? controller->parent() : nullptr);
}

std::optional<Value> DatabaseBridgeDataController::requireValue(const std::string& screenId, const std::string& column) const {
    Value value = valueOnScreen(screenId, column);
    if (!value.isNone()) return value;
    MessageHelper::ShowMessage(LocalizedStrings::getMessageWithFormat("No value for %@.", {Value(column)}), true);
    return std::nullopt;
}

std::optional<std::string> DatabaseBridgeDataController::requireText(const std::string& screenId,
                                                                      const std::string& column) const {
    std::optional<Value> value = requireValue(screenId, column);
    if (!value) return std::nullopt;
    // A value that is not a string, such as a number, is given as its description.
    return value->isString() ? value->asString() : value->description();
}

std::optional<Value> DatabaseBridgeDataController::requireKey() const {
    auto screen = shownScreen();
    if (!screen) return std::nullopt;
    // A screen without keys names no object.
    if (screen->keyFields.empty()) return std::nullopt;
    // Only the first key field is read: with key fields A and B, the value of A comes back.
    return requireValue(screen->id, screen->keyFields.front());
}

// ----- Replies -----

BridgeResponseHandler DatabaseBridgeDataController::whenSucceeded(std::function<void(const BridgeResponsePtr&)> received,
                                                                  bool needsGrid) {
    // The handler holds a strong reference, so the controller lives at least as long as the
    // handler. sendScript relies on this when its own lambda captures a bare this.
    auto self = std::static_pointer_cast<DatabaseBridgeDataController>(shared_from_this());
    return [self, received = std::move(received), needsGrid](const BridgeResponsePtr& reply) {
        if (!succeeded(reply)) return;
        // With needsGrid set, a reply that arrives after the user has moved to another screen is
        // dropped, so it cannot open a screen on top of that one.
        if (needsGrid && !self->isGridShown()) return;
        received(reply);
    };
}

bool DatabaseBridgeDataController::succeeded(const BridgeResponsePtr& reply) { return replySucceeded(reply); }

bool DatabaseBridgeDataController::isGridShown() const {
    auto controller = viewController();
    UINavigationController* navigation = controller ? controller->navigationController() : nullptr;
    // Shown means on top of its navigation stack; a controller outside a navigation stack counts
    // as not shown.
    return navigation && navigation->topViewController() == controller;
}

// ----- Opening screens -----

void DatabaseBridgeDataController::openQueryStudio(const Value& text) {
    auto controller = host();
    auto screen = controller ? controller->screen() : nullptr;
    if (!screen) return;
    // The text is put in place before the segue runs, so that it is already there when the studio
    // opens.
    setExtraData(text);
    auto request = SegueRequest::of(screen.get());
    request->segue = SEGUE_QUERY_STUDIO;
    if (auto source = viewController()) request->performFrom(*source);
}

void DatabaseBridgeDataController::openScript(const BridgeResponsePtr& reply) {
    // A reply without text opens nothing.
    if (std::optional<std::string> text = replyText(reply)) openQueryStudio(Value(*text));
}

void DatabaseBridgeDataController::openScreen(const std::string& screenId, const std::string& segue) {
    auto controller = host();
    auto screen = controller ? controller->screen() : nullptr;
    if (!screen) return;
    auto request = SegueRequest::of(screen.get());
    request->childScreen = screenId;
    request->segue = segue;
    if (auto source = viewController()) request->performFrom(*source);
}

// The parent node's next segue comes first, then the screen's own toSegue when there is no parent;
// without a host or screen the result is empty.
std::string DatabaseBridgeDataController::nodeSegue() const {
    auto controller = host();
    if (!controller) return std::string();
    if (const ParentPtr& node = controller->parent()) return node->nextSegue();
    return controller->screen() ? controller->screen()->toSegue : std::string();
}

// ----- Shared actions -----

void DatabaseBridgeDataController::scriptObject(const std::string& databaseType, const Value& key, const Value& owner,
                                                const std::string& entity, const std::string& resultColumnName) {
    // The order is fixed as key, owner, entity; the DB2 lists pass the schema as the owner.
    sendScript(databaseType, std::make_shared<Array>(Array{key, owner, Value(entity)}), resultColumnName);
}

void DatabaseBridgeDataController::sendScript(const std::string& databaseType, MutableArray parameters,
                                              const std::string& resultColumnName) {
    // The column name is used twice, to state what the reply must contain and to pick the cell out
    // of it, so both places must get the same name.
    BridgeCaller::InvokeAppMatrix(databaseType, "Script", Dictionary{{"PageSize", Value(-1)}}, std::move(parameters),
                                  ReplyNeed::cellText(resultColumnName, "The bridge returned no result."), host(),
                                  whenSucceeded([this, resultColumnName](const BridgeResponsePtr& reply) {
                                      if (std::optional<std::string> text = replyCellText(reply, resultColumnName))
                                          openQueryStudio(Value(*text));
                                  }),
                                  Value());
}

void DatabaseBridgeDataController::showTableAddEditScreen(const std::string& tablesScreen, const std::string& designerScreen,
                                                          const std::string& segue) {
    // The action belongs to the tables list alone; on another screen it does nothing.
    if (!isShownScreen(tablesScreen)) return;
    openScreen(designerScreen, segue);
}
