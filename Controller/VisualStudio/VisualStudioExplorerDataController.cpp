/*
 * Turns taps, buttons and saved name forms on one explorer level into bridge calls, and answers
 * what the level asks about its rows. openNameForm records an operation, saveRow chooses the
 * request by it, and send clears it once the bridge has agreed. Renaming and deleting address the
 * selected row, while adding addresses the row the level was opened from. Replies arrive later, so
 * the callbacks hold weak pointers and do nothing for a screen that has gone. The name just sent
 * is remembered, so that the reloaded rows can be searched for it.
 */
#include "Controller/VisualStudio/VisualStudioExplorerDataController.h"

#include "Controller/VisualStudio/ReplyReading.h"
#include "bridge/BridgeCaller.h"
#include "bridge/ReplyContent.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/ui/UINavigationController.h"
#include "screens/DetailForm.h"

namespace {

constexpr const char* kService = "Dornvale.Bridge.VisualStudio.Service";

// The name a name form saved: the form's record, or its "name".
std::string nameOf(const Value& row) {
    // Tried in turn: a plain text, a dictionary's "name", then an object's "name" by key. Anything
    // else gives an empty name.
    if (row.isString()) return row.asString();
    if (row.isDictionary()) return textOf(row["name"]);
    if (auto object = row.asObjectOf<Object>()) return textOf(object->valueForKey("name"));
    return {};
}

}  // namespace

// Built once, on first use, on top of the base class's table, so the inherited actions stay
// available beside these four.
const ActionTable& VisualStudioExplorerDataController::classActions() {
    static const ActionTable table = ActionTable::declare<VisualStudioExplorerDataController>(TableDataController::classActions())
                                         .action("explorerParameters", &VisualStudioExplorerDataController::explorerParameters)
                                         .action("openTouched:", &VisualStudioExplorerDataController::openTouched)
                                         .action("addTouched:", &VisualStudioExplorerDataController::addTouched)
                                         .action("editTouched:", &VisualStudioExplorerDataController::editTouched);
    return table;
}

Value VisualStudioExplorerDataController::selectedRow() const {
    auto level = mainGridViewController();
    // The sign is tested before the cast, because -1 (no selection) would turn into a huge
    // unsigned index.
    return level && level->selectedRow() >= 0 ? getRowData(std::uint64_t(level->selectedRow())) : Value();
}

std::string VisualStudioExplorerDataController::selectedText(const std::string& column) const {
    // Without a loaded table every column reads as "", so type comparisons in the callers simply
    // do not match.
    return table() ? columnText(selectedRow(), column, table()->Columns) : std::string();
}

std::string VisualStudioExplorerDataController::containerId() const {
    auto level = explorer();
    // The row belongs to the level above, so it is read with that level's columns and not with
    // this table's.
    return level ? columnText(level->openedFromRow(), "Id", level->openedFromColumns()) : std::string();
}

// ----- Loading -----

Value VisualStudioExplorerDataController::explorerParameters() {
    auto level = explorer();
    if (!level) return Value(Array{});
    if (level->isRootLevel()) {
        FileInfoPtr solution = level->solution();
        // A missing solution still gives one parameter, an empty text, so the number of parameters
        // does not change.
        return Value(Array{Value(solution ? solution->fullName() : std::string())});
    }
    return Value(Array{Value(containerId())});
}

std::shared_ptr<MenuGridData> VisualStudioExplorerDataController::getMenuGridData(std::uint64_t index) {
    std::shared_ptr<MenuGridData> tile = TableDataController::getMenuGridData(index);
    if (!tile || !table()) return tile;
    const Value row = getRowData(index);
    std::string image = columnText(row, "Image", table()->Columns);
    if (image.empty()) {
        // The type matters only when the row names no image of its own: a "Project" row without
        // one gets "adbuiltin".
        const std::string type = columnText(row, "Type", table()->Columns);
        image = type == "File" || type == "Reference" ? "workitems" : "adbuiltin";
    }
    tile->Image = image;
    return tile;
}

std::optional<std::string> VisualStudioExplorerDataController::getDynamicImage(std::uint64_t row) {
    // Goes through the tile so that both ways of asking for an image follow the same rule.
    std::shared_ptr<MenuGridData> tile = getMenuGridData(row);
    return tile ? std::optional<std::string>(tile->Image) : std::nullopt;
}

std::int64_t VisualStudioExplorerDataController::determineSelectedRow() const {
    // Without this an empty remembered name would match the first row whose name is empty.
    if (lastAddedItem_.empty()) return -1;
    for (std::uint64_t index = 0; index < count(); ++index) {
        const Value row = getRowData(index);
        // The first exact match wins, so of two entries with the same name the upper one is
        // selected.
        if (table() && columnText(row, "Name", table()->Columns) == lastAddedItem_) return std::int64_t(index);
    }
    return -1;
}

// ----- Opening rows -----

void VisualStudioExplorerDataController::tapOnDisclosure(std::uint64_t) {
    auto level = explorer();
    if (!level || !table()) return;
    // The row number passed in is not used: the selected row is acted on, so the tapped row has to
    // be selected first.
    const Value row = selectedRow();
    const std::string type = columnText(row, "Type", table()->Columns);
    auto responseRow = row.asObjectOf<ResponseRow>();
    // A file can have entries beneath it. With a ChildCount of 2 it opens as a level, like a
    // folder; with 0 it goes to the workspace.
    if (type == "File" && responseRow && responseRow->GetColumnValue("ChildCount", table()->Columns).intValue() == 0) {
        openTouched(Value());
        return;
    }
    if (type == "Reference" || row.isNone()) return;
    level->openSelectedRow();
}

void VisualStudioExplorerDataController::openTouched(const Value&) {
    auto level = explorer();
    auto workspace = level ? level->delegate() : nullptr;
    // The type is checked here as well, since the button can be pressed with any kind of row
    // selected.
    if (!workspace || selectedText("Type") != "File") return;
    workspace->openFile(selectedRow());
}

void VisualStudioExplorerDataController::addTouched(const Value&) {
    auto level = explorer();
    auto workspace = level ? level->delegate() : nullptr;
    auto grid = mainGridViewController();
    // The workspace supplies the entries because it also keeps the chosen entry and template,
    // which saveRow and send use later.
    if (!workspace || !grid) return;
    // The menu closes once an entry is chosen.
    grid->showMenuPopup(workspace->addMenuItems(), 1, true);
}

void VisualStudioExplorerDataController::editTouched(const Value&) {
    auto level = mainGridViewController();
    if (level && level->selectedRow() >= 0) editRow();
}

void VisualStudioExplorerDataController::editRow() {
    const std::string type = selectedText("Type");
    // Neither a reference nor the node that groups them can be renamed, and without a selection
    // there is nothing to rename.
    if (selectedRow().isNone() || type == "Reference" || type == "References") return;
    openNameForm(NameOperation::Rename, "Rename Item", selectedText("Name"));
}

// ----- Names -----

void VisualStudioExplorerDataController::openNameForm(NameOperation operation, const std::string& title, const std::string& name) {
    auto level = host();
    if (!level) return;
    // Set before the form is shown. A form opened later overwrites it, so the typed name goes with
    // the latest operation.
    formOperation_ = operation;
    // The form edits a dictionary with the single key "name", the key nameOf reads when the form
    // is saved.
    level->ShowDetail(Value::dictionary({{"name", Value(name)}}), Class<DetailForm>::named("DirectoryDetailViewController"), title);
}

void VisualStudioExplorerDataController::saveRow(const Value& row, const std::shared_ptr<DetailForm>& sender) {
    auto level = explorer();
    auto workspace = level ? level->delegate() : nullptr;
    const std::string name = nameOf(row);
    // Read when the form is saved, not when it opens, so the template picked last by then is the
    // one sent.
    const std::string templatePath = workspace ? workspace->lastSelectedTemplate() : std::string();
    switch (formOperation_) {
    case NameOperation::AddSolutionFolder:
        send("AddSolutionFolder", {Value(containerId()), Value(name)}, name, sender);
        break;
    case NameOperation::AddFolder:
        send("AddFolder", {Value(containerId()), Value(name)}, name, sender);
        break;
    case NameOperation::NewProject:
        send("NewProject", {Value(containerId()), Value(name), Value(templatePath)}, name, sender);
        break;
    case NameOperation::AddItem:
        // The template comes before the name here, but after it in NewProject. The parameters are
        // positional, so the two must not be swapped.
        send("AddItem", {Value(containerId()), Value(templatePath), Value(name)}, name, sender);
        break;
    case NameOperation::Rename:
        // The selection is read at save time and must still be the row whose name the form was
        // opened with.
        send("RenameItem", {Value(selectedText("Id")), Value(name)}, name, sender);
        break;
    // Reached when a form is saved again after its request succeeded: nothing is sent twice.
    case NameOperation::None:
        break;
    }
}

void VisualStudioExplorerDataController::send(const std::string& method, Array parameters, const std::string& name,
                                              const std::shared_ptr<DetailForm>& form) {
    auto level = host();
    if (!level) return;
    // Both the data controller and the form may be closed while the bridge works, so neither is
    // kept alive by the reply.
    std::weak_ptr<VisualStudioExplorerDataController> weak = std::static_pointer_cast<VisualStudioExplorerDataController>(shared_from_this());
    std::weak_ptr<DetailForm> weakForm = form;
    BridgeCaller::InvokeAppSingle(
        kService, method, std::make_shared<Array>(std::move(parameters)), ReplyNeed::nothing(), level,
        [weak, weakForm, name](const BridgeResponsePtr& response) {
            auto self = weak.lock();
            // A refusal leaves the operation set, so saving the open form again repeats the same
            // request.
            if (!self || !replySucceeded(response)) return;
            // The machine made the change: a reply without its sentence still closes the form.
            self->lastAddedItem_ = name;
            self->formOperation_ = NameOperation::None;
            MessageHelper::ShowMessage(replySentence(response), false);
            // A form that has gone arrives as nullptr, and closeForm then takes the popup path.
            self->closeForm(weakForm.lock());
            if (auto level = self->explorer())
                if (auto workspace = level->delegate()) workspace->setLastClickedMenuItem(nullptr);
        },
        Value(0), false);
}

void VisualStudioExplorerDataController::closeForm(const std::shared_ptr<DetailForm>& form) {
    auto level = explorer();
    auto screen = host();
    auto controller = viewController();
    if (!level || !screen || !controller) return;
    auto formController = std::dynamic_pointer_cast<UIViewController>(form);
    UINavigationController* navigation = controller->navigationController();
    // The form is either pushed on the navigation stack or shown in a popup. Being the top
    // controller tells which, and popping in the other case would remove the wrong screen.
    const bool pushed = formController && navigation && navigation->topViewController() == formController;
    // Requested before the pop, so that it is already in place when the level appears again.
    level->reloadWhenShown();
    if (pushed) {
        // The level reloads as it comes back.
        navigation->popViewControllerAnimated(true);
        return;
    }
    screen->dismissPopup();
    // Closing a popup need not make the level appear anew, so the refresh is asked for directly.
    screen->refreshView();
}

// ----- Deleting -----

bool VisualStudioExplorerDataController::canDelete() { return selectedText("Type") != "References"; }

std::optional<std::string> VisualStudioExplorerDataController::deleteMessage() {
    return LocalizedStrings::Delete(Value(selectedText("Name")));
}

bool VisualStudioExplorerDataController::deleteRow() {
    auto level = host();
    if (!level || selectedRow().isNone()) return false;
    std::weak_ptr<DataControllerHost> weakLevel = level;
    // The Id is taken now, so a selection changed before the reply does not alter what is deleted.
    // The reply needs only the level, which is held weakly.
    BridgeCaller::InvokeAppSingle(
        kService, "DeleteItem", std::make_shared<Array>(Array{Value(selectedText("Id"))}), ReplyNeed::nothing(), level,
        [weakLevel](const BridgeResponsePtr& response) {
            if (!replySucceeded(response)) return;
            MessageHelper::ShowMessage(replySentence(response), false);
            if (auto level = weakLevel.lock()) level->refreshView();
        },
        Value(0), false);
    return false;
}
