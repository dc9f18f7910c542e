/*
 * Turns a touch on the script button into a bridge call for the selected row. The action table
 * routes "scriptTouched:" to the method, scriptParameters collects the key values, and the reply
 * goes to ScriptAnswer, which opens it in Query Studio. A missing screen, row or key value ends
 * the path before the call is made.
 */
#include "Controller/Access/AccessBridgeDataController.h"

#include "Controller/Modules/ScriptAnswer.h"
#include "bridge/BridgeCaller.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/ui/UIViewController.h"
#include "screens/BridgeScreenData.h"
#include "screens/GridViewControllerProtocol.h"

const ActionTable& AccessBridgeDataController::classActions() {
    using Self = AccessBridgeDataController;
    static const ActionTable table = ActionTable::declare<Self>(TableDataController::classActions())
                                         .action("scriptTouched:", [](Self& self, const Value& sender) {
                                             self.scriptTouched(sender);
                                             return Value();
                                         });
    return table;
}

std::optional<Array> AccessBridgeDataController::scriptParameters() {
    auto screen = bridgeScreen();
    auto controller = host();
    if (!screen || !controller) return std::nullopt;
    Array keys;
    for (const std::string& column : screen->keyFields) {
        // A key the screen's parameters name comes from the screen above; the others from the
        // selected row.
        const Value& above = screen->bridgeParameters.objectForKey(column);
        // The lookup starts at the parent node and picks the screen by id. On the index list, keys
        // "Index" and "Table" are read from SCREEN_ACCESS_TABLE_INDEX itself and from
        // SCREEN_ACCESS_TABLE, because bridgeParameters names a screen for "Table" only.
        const Value value = getColumnValueInScreen(above.isNil() ? Value(screen->id) : above, column, controller->parent());
        if (value.isNone()) {
            MessageHelper::ShowMessage(LocalizedStrings::getMessageWithFormat("No value for %@.", {Value(column)}), false);
            return std::nullopt;
        }
        keys.push_back(value);
    }
    // The keys stay nested as one element, so an index sends [[index, table], "INDEX"].
    return Array{Value(std::move(keys)), Value(screen->bridgeEntity)};
}

void AccessBridgeDataController::scriptTouched(const Value&) {
    auto grid = mainGridViewController();
    if (!grid || grid->selectedRow() < 0 || count() == 0) return;
    std::optional<Array> parameters = scriptParameters();
    if (!parameters) return;
    // The weak pointer lets the controller go while the call is pending; a reply that comes later
    // is dropped.
    std::weak_ptr<AccessBridgeDataController> weak = std::static_pointer_cast<AccessBridgeDataController>(shared_from_this());
    BridgeCaller::InvokeAppSingle(
        scriptType, "Script", std::make_shared<Array>(std::move(*parameters)), ScriptAnswer::need(), host(),
        [weak](const BridgeResponsePtr& reply) {
            if (auto self = weak.lock()) ScriptAnswer::openInQueryStudio(*self, reply);
        },
        Value(0), false);
}
