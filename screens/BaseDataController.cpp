/*
 * Connects the toolbar's named actions to hooks that subclasses declare, and looks up rows and
 * column values for the screen. A tap enters through the table from classActions, passes through
 * toolbarAction, which stores the button's code first, and ends in the hook if the receiver has
 * one. Row lookups go through activeRows, so the same index can mean another row while a search is
 * active. The view controller is held weakly, so anything reached through it is tested for null
 * before use.
 */
#include "screens/BaseDataController.h"

#include <string_view>

#include "bridge/ResponseRow.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"
#include "screens/DataControllerHost.h"
#include "screens/GridViewControllerProtocol.h"
#include "screens/Parent.h"
#include "screens/ScreenData.h"

// One toolbar action: the code it records and the hook it runs.
struct BaseDataController::ToolbarHook {
    const char* action;
    // Never 0 in the table below, because lastClickedButton_ uses 0 for no action.
    std::uint64_t code;
    const char* hook;
};

const ActionTable& BaseDataController::classActions() {
    // Static because the handlers built below keep references to these entries for as long as the
    // action table exists.
    static const ToolbarHook hooks[] = {
        {"add:", 1, "addTouched:"},
        {"edit:", 2, "editTouched:"},
        {"remove:", 3, "removeTouched:"},
        {"search:", 7, "searchTouched:"},
        {"script:", 8, "scriptTouched:"},
        // The mail button records the share button's code.
        {"mail:", 40, "mailTouched:"},
        {"dependent:", 10, "dependentTouched:"},
        {"reference:", 11, "referenceTouched:"},
        {"home:", 12, "homeTouched:"},
        {"size:", 13, "sizeTouched:"},
        {"start:", 14, "startTouched:"},
        {"stop:", 15, "stopTouched:"},
        {"note:", 16, "noteTouched:"},
        {"history:", 17, "historyTouched:"},
        {"unlock:", 18, "unlockTouched:"},
        {"undo:", 19, "undoTouched:"},
        {"checkout:", 21, "checkoutTouched:"},
        {"pause:", 22, "pauseTouched:"},
        {"restart:", 23, "restartTouched:"},
        {"suspend:", 24, "suspendTouched:"},
        {"help:", 25, "helpTouched:"},
        {"calendar:", 26, "calendarTouched:"},
        {"detail:", 27, "detailTouched:"},
        {"settings:", 28, "settingsTouched:"},
        {"addeditdelete:", 30, "addeditdeleteTouched:"},
        {"save:", 31, "saveTouched:"},
        {"open:", 32, "openTouched:"},
        {"video:", 33, "videoTouched:"},
        {"quickstart:", 34, "quickstartTouched:"},
        {"expandcollapse:", 35, "expandcollapseTouched:"},
        {"sort:", 36, "sortTouched:"},
        {"columns:", 37, "columnsTouched:"},
        {"order:", 38, "orderTouched:"},
        {"chart:", 39, "chartTouched:"},
        {"share:", 40, "shareTouched:"},
        {"filter:", 41, "filterTouched:"},
        {"apply:", 42, "applyTouched:"},
        {"sendicloud:", 43, "sendicloudTouched:"},
        {"database:", 44, "databaseTouched:"},
    };
    // Built once, on the first call; subclasses pass the returned reference to their own declare
    // call.
    static const ActionTable table = [] {
        auto builder = ActionTable::declare<BaseDataController>(Object::classActions());
        // Each call adds to the same builder (the rvalue cast only selects the adding overload).
        for (const ToolbarHook& hook : hooks)
            std::move(builder).action(hook.action, [&hook](BaseDataController& self, const Value& sender) {
                self.toolbarAction(hook, sender);
                return Value();
            });
        return ActionTable(std::move(builder));
    }();
    return table;
}

void BaseDataController::toolbarAction(const ToolbarHook& hook, const Value& sender) {
    // Stored before the hook runs, so the hook can already read it, and stored even when there is
    // no hook: "edit:" on a class without "editTouched:" leaves 2 here and does nothing more.
    lastClickedButton_ = hook.code;
    if (respondsToSelector(*this, hook.hook)) {
        performSelector(*this, hook.hook, sender);
        return;
    }
    // Home alone does something of its own without a hook: back to the first screen.
    if (std::string_view(hook.action) != "home:") return;
    // The local pointer keeps the screen alive while the pop runs; without a screen or a
    // navigation controller the tap has no further effect.
    if (auto controller = viewController())
        if (UINavigationController* navigation = controller->navigationController())
            navigation->popToRootViewControllerAnimated(true);
}

std::shared_ptr<DataControllerHost> BaseDataController::host() const {
    return std::dynamic_pointer_cast<DataControllerHost>(viewController());
}

std::shared_ptr<GridViewControllerProtocol> BaseDataController::mainGridViewController() const {
    return std::dynamic_pointer_cast<GridViewControllerProtocol>(viewController());
}

Value BaseDataController::getRowData(std::uint64_t index) const {
    const Array& active = activeRows();
    // The bound is that of the active list: with 10 rows and a search matching 3, index 3 gives
    // Nil although rows_ has such a row.
    return index < active.size() ? active[index] : Value();
}

void BaseDataController::tapOnItem(std::uint64_t index) {
    // Without the check, an index past the end would replace the kept row with Nil.
    if (index < count()) detailRowInAction_ = getRowData(index);
}

Value BaseDataController::getColumnValueInScreen(const Value& screenIdValue, const std::string& column,
                                                 const std::shared_ptr<Parent>& parent) const {
    if (!screenIdValue.isString() || screenIdValue.stringValue().empty()) return Value();
    const std::string screenId = screenIdValue.stringValue();
    Value row;
    ResponseTablePtr rowTable;
    auto controller = host();
    auto grid = mainGridViewController();
    // This screen is tried first, so it wins over a parent node with the same id. If the
    // controller is gone or is not a grid, the parent chain is searched instead.
    if (ScreenDataPtr gridScreen = grid && controller ? controller->screen() : nullptr; gridScreen && gridScreen->id == screenId) {
        const std::int64_t selected = grid->selectedRow();
        if (selected < 0) return Value();
        // The selection is taken as a position in the active rows, so during a search it counts
        // among the matches.
        row = getRowData(std::uint64_t(selected));
        rowTable = table_;
    } else {
        for (ParentPtr node = parent; node; node = node->parent()) {
            ScreenDataPtr nodeScreen = node->screen();
            if (!nodeScreen || nodeScreen->id != screenId) continue;
            // The first node with the id ends the walk, even if its data turns out not to be a
            // response row; no node further up is tried.
            row = node->data();
            if (BaseDataControllerPtr nodeController = node->dataController()) rowTable = nodeController->table();
            break;
        }
    }
    auto responseRow = row.asObjectOf<ResponseRow>();
    // Reached with Nil when no node matched or the selected index was past the end, and with other
    // kinds of row, such as tiles.
    if (!responseRow) return Value();
    static const std::vector<ResponseColumnPtr> noColumns;
    // A row whose node has no data controller, or whose controller has no table, is still asked
    // for the column, with an empty column list.
    return responseRow->GetColumnValue(column, rowTable ? rowTable->Columns : noColumns);
}
