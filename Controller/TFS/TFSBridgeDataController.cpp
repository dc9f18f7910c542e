/*
 * Gathers values from the rows selected along the navigation chain into bridge calls, and turns
 * taps, toolbar buttons and confirmations into navigation or server actions. The names in the
 * action table are the entry points: loadPageData looks up the screen record's parameter method by
 * name and stops the load when it answers Nil. The build, undo and unlock buttons first ask for
 * confirmation under a numeric tag, and the alert's dismissal dispatches on that tag to the method
 * that sends. The work-item part keeps workItemMode_ between opening the form and saving it,
 * because the same field later picks the create or the update call.
 */
#include "Controller/TFS/TFSBridgeDataController.h"

#include <utility>

#include "Controller/TFS/TFSScreenIds.h"
#include "Controller/Windows/ActionCall.h"
#include "Controller/Windows/ChainParameters.h"
#include "bridge/ReplyContent.h"
#include "bridge/ResponseRow.h"
#include "foundation/AlertViewHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/Util.h"
#include "platform/ui/UIViewController.h"
#include "screens/DetailForm.h"
#include "screens/BridgeScreenData.h"
#include "screens/GridViewControllerProtocol.h"
#include "screens/ScreenConstants.h"
#include "screens/SegueRequest.h"

namespace {

// The exact cell text that marks a folder row; the comparison is case-sensitive, and other text
// counts as a file or a query.
constexpr const char* folder = "Folder";

// The list of a complete gathering; Nil after the user was told what was missing.
Value answer(ChainParameters& parameters) {
    // A null array means a value was missing. It must become Nil, not an empty list, because
    // loadPageData tests for Nil to stop the load.
    MutableArray list = parameters.take();
    return list ? Value(*list) : Value();
}

// Guards showWorkItemScreen: on a screen not listed here, add and edit open nothing.
bool isWorkItemList(const std::string& id) {
    return id == SCREEN_TFS_EXECUTE_QUERY_ID || id == SCREEN_TFS_WORKITEM_ID || id == SCREEN_TFS_BUILD_WORKITEM_ID ||
           id == SCREEN_TFS_CHANGESET_WORKITEM_ID;
}

}  // namespace

// The screen history or note opens from a list, in place of its usual child.
struct TFSBridgeDataController::Navigation {
    const char* from;
    const char* opens;
};

// Starts from the base class's table, so inherited actions stay reachable, and is built once, on
// the first call. Methods are found by these strings, so renaming a method is harmless but
// changing a string breaks the callers that use it. The names ending in a colon belong to the
// toolbar methods, which take the sender.
const ActionTable& TFSBridgeDataController::classActions() {
    using Self = TFSBridgeDataController;
    static const ActionTable table = ActionTable::declare<Self>(TableDataController::classActions())
                                         .action("queryParameters", &Self::queryParameters)
                                         .action("executeQueryParameters", &Self::executeQueryParameters)
                                         .action("workitemChangesetParameters", &Self::workitemChangesetParameters)
                                         .action("buildDetailParameters", &Self::buildDetailParameters)
                                         .action("buildChangesetParameters", &Self::buildChangesetParameters)
                                         .action("changesParameters", &Self::changesParameters)
                                         .action("changesetWorkItemParameters", &Self::changesetWorkItemParameters)
                                         .action("pendingChangesParameters", &Self::pendingChangesParameters)
                                         .action("labelItemsParameters", &Self::labelItemsParameters)
                                         .action("sourceControlParameters", &Self::sourceControlParameters)
                                         .action("shelvesetParameters", &Self::shelvesetParameters)
                                         .action("queryChildScreen", &Self::queryChildScreen)
                                         .action("sourceControlChildScreen", &Self::sourceControlChildScreen)
                                         .action("changesChildScreen", &Self::changesChildScreen)
                                         .action("labelItemsChildScreen", &Self::labelItemsChildScreen)
                                         .action("shelvesetChangeseChildScreen", &Self::shelvesetChangeseChildScreen)
                                         .action("startTouched:", &Self::startTouched)
                                         .action("stopTouched:", &Self::stopTouched)
                                         .action("historyTouched:", &Self::historyTouched)
                                         .action("noteTouched:", &Self::noteTouched)
                                         .action("undoTouched:", &Self::undoTouched)
                                         .action("unlockTouched:", &Self::unlockTouched);
    return table;
}

// ----- Helpers -----

std::shared_ptr<BridgeScreenData> TFSBridgeDataController::screenRecord() const {
    // The cast yields null when the host shows a record of another kind, so callers must test the
    // result even when a host exists.
    auto controller = host();
    return controller ? std::dynamic_pointer_cast<BridgeScreenData>(controller->screen()) : nullptr;
}

// Answers an empty string without a host or record, which lets callers compare ids without a null
// test.
std::string TFSBridgeDataController::screenId() const {
    auto screen = screenRecord();
    return screen ? screen->id : std::string();
}

// The node from which the parameter methods start gathering; null when there is no host.
ParentPtr TFSBridgeDataController::parentNode() const {
    auto controller = host();
    return controller ? controller->parent() : nullptr;
}

// Tells a nested list from a top one: when it equals the list's own screen id, the list was opened
// from a folder row of the same kind.
std::string TFSBridgeDataController::parentScreenId() const {
    const ParentPtr node = parentNode();
    ScreenDataPtr screen = node ? node->screen() : nullptr;
    return screen ? screen->id : std::string();
}

// shared_from_this needs the controller to be owned by a shared_ptr already, so nothing that leads
// here may run from the constructor.
std::shared_ptr<TFSBridgeDataController> TFSBridgeDataController::strongSelf() {
    return std::static_pointer_cast<TFSBridgeDataController>(shared_from_this());
}

// A selection counts only while it lies inside the current rows: with 5 rows, index 4 passes while
// 5 and -1 fail. The sign is tested before the cast to unsigned, so the cast sees no negative
// number.
bool TFSBridgeDataController::hasSelectedRow() const {
    auto grid = mainGridViewController();
    return grid && grid->selectedRow() >= 0 && std::uint64_t(grid->selectedRow()) < count();
}

// Reads the column on the current screen's own row, not on the parent's. A missing or non-string
// value answers false, so such a row is treated as a file or a query.
bool TFSBridgeDataController::isFolder(const std::string& column) const {
    const Value value = getColumnValueInScreen(Value(screenId()), column, parentNode());
    return value.isString() && value.asString() == folder;
}

// Common path of the confirmed actions. The callback receives the controller as an argument, so
// the lambdas need not capture it.
void TFSBridgeDataController::send(const std::string& service, const std::string& method, MutableArray parameters,
                                   std::function<void(TFSBridgeDataController&, const SingleResponse&)> onSuccess) {
    // A null array comes from an incomplete gathering; stopping here spares callers a test after
    // take().
    if (!parameters) return;
    ActionCall::send<TFSBridgeDataController>(tfsService(service), method, std::move(parameters), host(),
                                              strongSelf(), std::move(onSuccess));
}

void TFSBridgeDataController::reloadList() {
    if (auto controller = host()) controller->refreshView();
}

// ----- What a list asks -----

Value TFSBridgeDataController::queryParameters() {
    // Three parameters either way: at the top level the collection's Id, the project's Name and an
    // empty string; inside a folder the third is that folder's Path.
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id").column(SCREEN_TFS_PROJECT_ID, "Name");
    // A query folder opened from the list above asks for its own path.
    if (parentScreenId() == SCREEN_TFS_QUERY_ID) parameters.parentColumn("Path");
    else parameters.value(Value(""));
    return answer(parameters);
}

// Needs no project: the collection's Id and the Id of the query row are the whole request.
Value TFSBridgeDataController::executeQueryParameters() {
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id").column(SCREEN_TFS_QUERY_ID, "Id");
    return answer(parameters);
}

// parentColumn names no screen, so the Id comes from whichever list this one was opened from. That
// matters because the history button reaches the work-item changeset screen from two different
// lists.
Value TFSBridgeDataController::workitemChangesetParameters() {
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id").parentColumn("Id");
    return answer(parameters);
}

// The same three values that queueBuild sends, each read from the list named beside it.
Value TFSBridgeDataController::buildDetailParameters() {
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id").column(SCREEN_TFS_PROJECT_ID, "Name").column(SCREEN_TFS_BUILD_ID, "Name");
    return answer(parameters);
}

// Adds the Number from the build detail list to the values of buildDetailParameters; stopBuild
// gathers the same four.
Value TFSBridgeDataController::buildChangesetParameters() {
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id")
        .column(SCREEN_TFS_PROJECT_ID, "Name")
        .column(SCREEN_TFS_BUILD_ID, "Name")
        .column(SCREEN_TFS_BUILD_DETAIL_ID, "Number");
    return answer(parameters);
}

Value TFSBridgeDataController::changesParameters() {
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id").parentColumn("Id");
    return answer(parameters);
}

// Gathers the same values as changesParameters, but under its own action name, so changing one
// leaves the other as it is.
Value TFSBridgeDataController::changesetWorkItemParameters() {
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id").parentColumn("Id");
    return answer(parameters);
}

Value TFSBridgeDataController::pendingChangesParameters() {
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id").column(SCREEN_TFS_PROJECT_ID, "Name").column(SCREEN_TFS_PENDINGSET_ID, "Name");
    return answer(parameters);
}

// Differs from pendingChangesParameters only in the list that supplies the last Name.
Value TFSBridgeDataController::labelItemsParameters() {
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id").column(SCREEN_TFS_PROJECT_ID, "Name").column(SCREEN_TFS_LABEL_ID, "Name");
    return answer(parameters);
}

Value TFSBridgeDataController::sourceControlParameters() {
    ChainParameters parameters(*this, parentNode());
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id");
    // A folder opened from the list above lists its own ServerItem; the top, the project's root.
    if (parentScreenId() == SCREEN_TFS_SOURCE_CONTROL_ID) {
        // Inside a folder the project is not read at all, since ServerItem takes the place of the
        // path built below.
        parameters.parentColumn("ServerItem");
    } else if (parameters.complete()) {
        // The project is read separately because its name needs a prefix before it becomes a
        // parameter. Checking complete() first skips this read when the collection's Id is already
        // missing.
        auto project = ChainParameters::read(*this, parentNode(), SCREEN_TFS_PROJECT_ID, "Name");
        if (!project) return Value();
        // A project named "Web" gives "$/Web".
        parameters.value(Value("$/" + project->stringValue()));
    }
    return answer(parameters);
}

Value TFSBridgeDataController::shelvesetParameters() {
    ChainParameters parameters(*this, parentNode());
    // The two empty strings hold the second and third positions, so the request still carries
    // three parameters.
    parameters.column(SCREEN_TFS_COLLECTION_ID, "Id").value(Value("")).value(Value(""));
    return answer(parameters);
}

// The parameter method is run here as a check, and the list it answers is dropped. A record that
// names no method, or one this class does not answer to, passes straight to the base class. The
// name has to be tested before the method is performed.
bool TFSBridgeDataController::loadPageData(const Dictionary& request) {
    auto screen = screenRecord();
    // The method tells the user itself what was missing.
    if (screen && !screen->determinBridgeParameters.empty() && respondsToSelector(*this, screen->determinBridgeParameters) &&
        performSelector(*this, screen->determinBridgeParameters).isNil())
        return false;
    return TableDataController::loadPageData(request);
}

// ----- Where a tapped row leads -----

Value TFSBridgeDataController::queryChildScreen() {
    // A row that is not a folder is a query to run. A folder follows the record's own child
    // screen, and without a record the answer is Nil.
    if (!isFolder("Type")) return Value(SCREEN_TFS_EXECUTE_QUERY_ID);
    auto screen = screenRecord();
    return screen ? Value(screen->childscreen) : Value();
}

// A folder answers this same screen's id, which is what makes sourceControlParameters see itself
// as the parent and list the folder's ServerItem. For a file the segue is written on the request
// before the id is returned; a null request still gets the id.
Value TFSBridgeDataController::sourceControlChildScreen(const SegueRequestPtr& request) {
    if (isFolder("ItemType")) return Value(SCREEN_TFS_SOURCE_CONTROL_ID);
    if (request) request->segue = SEGUE_SOURCE;
    return Value(SCREEN_TFS_SOURCE_ID);
}

// A folder in a list of changes has no nested list to open, hence Nil.
Value TFSBridgeDataController::changesChildScreen() { return isFolder("ItemType") ? Value() : Value(SCREEN_TFS_SOURCE_ID); }

Value TFSBridgeDataController::labelItemsChildScreen() { return isFolder("ItemType") ? Value() : Value(SCREEN_TFS_SOURCE_ID); }

// Chooses like changesChildScreen, but also sets the source segue on the request when there is
// one.
Value TFSBridgeDataController::shelvesetChangeseChildScreen(const SegueRequestPtr& request) {
    if (isFolder("ItemType")) return Value();
    if (request) request->segue = SEGUE_SOURCE;
    return Value(SCREEN_TFS_SOURCE_ID);
}

// Uses the row being drawn, given by index, so isFolder cannot serve here: it takes no row index.
std::optional<std::string> TFSBridgeDataController::getDynamicImage(std::uint64_t index) {
    auto screen = screenRecord();
    if (!screen) return std::nullopt;
    if (screen->id != SCREEN_TFS_SOURCE_CONTROL_ID) return screen->image;
    auto row = getRowData(index).asObjectOf<ResponseRow>();
    // Without a row or a table the value is Nil, and the image falls to "workitems", as for a
    // file.
    const Value kind = row && table() ? row->GetColumnValue("ItemType", table()->Columns) : Value();
    return kind.isString() && kind.asString() == folder ? "adbuiltin" : "workitems";
}

// ----- Toolbar -----

void TFSBridgeDataController::confirm(const std::string& message, std::int64_t tag) {
    // This controller is the alert's delegate, so the tag given here is the one
    // alertViewDidDismissWithButtonIndex switches on. A new confirmation needs both a tag of its
    // own and a case there.
    AlertViewHelper::showAlertWithTitle(LocalizedStrings::Confirmation(), message,
                                        std::static_pointer_cast<UIAlertViewDelegate>(strongSelf()), tag);
}

void TFSBridgeDataController::startTouched(const Value&) {
    // Ignored silently without a selected row or on another screen; nothing is sent until the
    // alert is confirmed.
    if (!hasSelectedRow() || screenId() != SCREEN_TFS_BUILD_ID) return;
    confirm(LocalizedStrings::getLocalizedString("Queue the build?"), queueBuildTag);
}

void TFSBridgeDataController::stopTouched(const Value&) {
    // Stopping is offered on the detail list, not the build list, because stopBuild needs that
    // row's Number.
    if (!hasSelectedRow() || screenId() != SCREEN_TFS_BUILD_DETAIL_ID) return;
    confirm(LocalizedStrings::getLocalizedString("Stop the build?"), stopBuildTag);
}

void TFSBridgeDataController::historyTouched(const Value&) {
    // Each entry pairs the current screen with the one to open; on source control the history
    // replaces the usual folder or file child.
    static const Navigation history[] = {
        {SCREEN_TFS_BUILD_DETAIL_ID, SCREEN_TFS_BUILD_CHANGESET_ID},
        {SCREEN_TFS_CHANGESET_WORKITEM_ID, SCREEN_TFS_WORKITEM_CHANGESET_ID},
        {SCREEN_TFS_BUILD_WORKITEM_ID, SCREEN_TFS_WORKITEM_CHANGESET_ID},
        {SCREEN_TFS_SOURCE_CONTROL_ID, SCREEN_TFS_SOURCECONTROL_HISTORY_ID},
    };
    openInstead(history, std::size(history));
}

void TFSBridgeDataController::noteTouched(const Value&) {
    // Together with the history table this lets the user go back and forth: a work item's
    // changesets lead to a changeset's work items, and those lead to changesets again.
    static const Navigation note[] = {
        {SCREEN_TFS_BUILD_CHANGESET_ID, SCREEN_TFS_CHANGESET_WORKITEM_ID},
        {SCREEN_TFS_BUILD_DETAIL_ID, SCREEN_TFS_BUILD_WORKITEM_ID},
        {SCREEN_TFS_WORKITEM_CHANGESET_ID, SCREEN_TFS_CHANGESET_WORKITEM_ID},
        {SCREEN_TFS_SOURCECONTROL_HISTORY_ID, SCREEN_TFS_CHANGESET_WORKITEM_ID},
    };
    openInstead(note, std::size(note));
}

// Does nothing without a selected row, a host and a record.
void TFSBridgeDataController::openInstead(const Navigation* table, std::size_t count) {
    auto controller = host();
    auto screen = screenRecord();
    if (!hasSelectedRow() || !controller || !screen) return;
    // Only this request names the other child, so a folder row still opens a folder.
    auto request = SegueRequest::of(screen.get());
    // When no entry matches, the request keeps the child it was made with. The loop does not stop
    // at a match, so a screen listed twice would take its last entry; keep the ids in a table
    // distinct.
    for (std::size_t i = 0; i < count; ++i)
        if (screen->id == table[i].from) request->childScreen = table[i].opens;
    auto source = viewController();
    // A request without a child screen is dropped here, as is one made while no view controller is
    // present.
    if (!request->childScreen.empty() && source) request->performFrom(*source);
}

// Sends nothing itself; the tag travels through the alert to UndoUnlock, which reads the row's
// values only after confirmation.
void TFSBridgeDataController::undoTouched(const Value&) {
    if (hasSelectedRow()) ShowActionAlertView(undoTag);
}

void TFSBridgeDataController::unlockTouched(const Value&) {
    if (hasSelectedRow()) ShowActionAlertView(unlockTag);
}

// The tag picks the question now and the operation later: 19 asks about undo, 18 about unlock.
void TFSBridgeDataController::ShowActionAlertView(std::int64_t tag) {
    const std::string message = tag == undoTag ? LocalizedStrings::UndoSelectedItem()
                              : tag == unlockTag ? LocalizedStrings::UnlockSelectedItem()
                                                 : std::string();
    confirm(message, tag);
}

// Replaces the framework's handling of its delete confirmation: only workspaces and their
// mappings are deleted here.
void TFSBridgeDataController::alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) {
    // Button 1 is the confirming one; a dismissal with another index, such as 0, ends here with
    // nothing sent.
    if (buttonIndex != 1) return;
    switch (alertView.tag()) {
    case deleteTag:
        deleteWorkspace();
        break;
    case queueBuildTag:
        queueBuild();
        break;
    case stopBuildTag:
        stopBuild();
        break;
    // Both tags share one method, which needs the tag to tell the two operations apart.
    case unlockTag:
    case undoTag:
        UndoUnlock(alertView.tag());
        break;
    default:
        break;
    }
}

void TFSBridgeDataController::queueBuild() {
    // Values are read when the alert is confirmed, not when the button is tapped. If one is
    // missing, take() gives null and send drops the call.
    MutableArray parameters = ChainParameters(*this, parentNode())
                                  .column(SCREEN_TFS_COLLECTION_ID, "Id")
                                  .column(SCREEN_TFS_PROJECT_ID, "Name")
                                  .column(SCREEN_TFS_BUILD_ID, "Name")
                                  .take();
    // Only shows the reply's sentence; unlike stopBuild, it does not reload the list.
    send("Build", "QueueBuild", std::move(parameters), [](TFSBridgeDataController&, const SingleResponse& reply) {
        MessageHelper::ShowMessage(replySentence(reply), false);
    });
}

// The Number singles out one build of the definition named before it, so four values are needed
// where queueBuild takes three.
void TFSBridgeDataController::stopBuild() {
    MutableArray parameters = ChainParameters(*this, parentNode())
                                  .column(SCREEN_TFS_COLLECTION_ID, "Id")
                                  .column(SCREEN_TFS_PROJECT_ID, "Name")
                                  .column(SCREEN_TFS_BUILD_ID, "Name")
                                  .column(SCREEN_TFS_BUILD_DETAIL_ID, "Number")
                                  .take();
    send("Build", "StopBuild", std::move(parameters), [](TFSBridgeDataController& self, const SingleResponse& reply) {
        MessageHelper::ShowMessage(replySentence(reply), false);
        // The reload belongs in the callback: run right after send, it could ask for the list
        // before the stop had been answered.
        self.reloadList();
    });
}

// Both operations call the same "Unlock" method and differ in the last parameter alone. With tag
// 18 and IsLocked false the user gets a message and nothing is sent; with tag 19 the lock is not
// even read.
void TFSBridgeDataController::UndoUnlock(std::int64_t tag) {
    // Undo goes whether or not the change is locked; unlock only a locked one.
    if (tag == unlockTag) {
        auto locked = ChainParameters::read(*this, parentNode(), SCREEN_TFS_PENDINGSET_CHANGES_ID, "IsLocked");
        // An absent IsLocked is not taken as unlocked: the action stops without the "not locked"
        // message.
        if (!locked) return;
        if (!locked->boolValue()) {
            MessageHelper::ShowMessage(LocalizedStrings::ItemNotLocked(), false);
            return;
        }
    }
    MutableArray parameters = ChainParameters(*this, parentNode())
                                  .column(SCREEN_TFS_COLLECTION_ID, "Id")
                                  .column(SCREEN_TFS_PENDINGSET_ID, "Name")
                                  .column(SCREEN_TFS_PENDINGSET_CHANGES_ID, "ServerItem")
                                  .value(Value(tag == undoTag ? "S" : "N"))
                                  .take();
    send("Server", "Unlock", std::move(parameters), [](TFSBridgeDataController&, const SingleResponse&) {
        MessageHelper::ShowMessage(LocalizedStrings::OperationSuccessful(), false);
    });
}

// One method serves both lists. A workspace is identified by the collection's Id plus its Name,
// OwnerName and Computer; a mapping adds its ServerItem as a fifth value and goes to a different
// bridge method.
void TFSBridgeDataController::deleteWorkspace() {
    const std::string id = screenId();
    if (id == SCREEN_TFS_WORKSPACE_ID || id == SCREEN_TFS_WORKSPACE_MAPPING_ID) {
        const bool mapping = id == SCREEN_TFS_WORKSPACE_MAPPING_ID;
        ChainParameters parameters(*this, parentNode());
        parameters.column(SCREEN_TFS_COLLECTION_ID, "Id")
            .column(SCREEN_TFS_WORKSPACE_ID, "Name")
            .column(SCREEN_TFS_WORKSPACE_ID, "OwnerName")
            .column(SCREEN_TFS_WORKSPACE_ID, "Computer");
        if (mapping) parameters.column(SCREEN_TFS_WORKSPACE_MAPPING_ID, "ServerItem");
        // Chosen before sending and captured by copy, since the callback may run after this method
        // has returned and its locals are gone.
        const std::string done = mapping ? LocalizedStrings::WorkspaceMappingDeleted() : LocalizedStrings::WorkspaceDeleted();
        send("Server", mapping ? "DeleteWorkSpaceMapping" : "DeleteWorkSpace", parameters.take(),
             [done](TFSBridgeDataController& self, const SingleResponse&) {
                 MessageHelper::ShowMessage(done, false);
                 self.reloadList();
             });
    }
    reloadList();
}

// ----- Work items -----

void TFSBridgeDataController::addRow() {
    // Must be set before the form opens: showWorkItemScreen reads it to choose a blank or a filled
    // item, and saveRow reads it again for the call to make.
    workItemMode_ = 1;
    showWorkItemScreen();
}

void TFSBridgeDataController::editRow() {
    workItemMode_ = 2;
    showWorkItemScreen();
}

// Leaves early, opening nothing, on a wrong screen, on an edit without a selected row, or when the
// collection or project is missing. Otherwise it prepares the lookups' context and the item, then
// shows the form.
void TFSBridgeDataController::showWorkItemScreen() {
    auto controller = host();
    auto screen = screenRecord();
    if (!controller || !screen || !isWorkItemList(screen->id)) return;
    // Matters only while no add or edit has set the mode, which starts at 0: last clicked button 2
    // means edit, another value means add.
    if (workItemMode_ != 1 && workItemMode_ != 2) workItemMode_ = lastClickedButton() == 2 ? 2 : 1;
    const bool edit = workItemMode_ == 2;
    if (edit && !hasSelectedRow()) return;

    WorkItemLookups::Context context;
    context.edit = edit;
    context.screen = controller;
    auto collection = ChainParameters::read(*this, parentNode(), SCREEN_TFS_COLLECTION_ID, "Id");
    // Reading the project only once the collection is known lets the single test below cover both
    // values.
    auto project = collection ? ChainParameters::read(*this, parentNode(), SCREEN_TFS_PROJECT_ID, "Name") : std::nullopt;
    if (!project) return;
    context.collectionId = *collection;
    context.project = *project;

    auto item = std::make_shared<WorkItem>();
    if (edit) {
        // Each property from the selected row's column of the same name; a column the row
        // lacks stays unset, and the form's checks catch what must be given.
        for (const Property& property : WorkItem::classProperties().ownProperties()) {
            const Value value = getColumnValueInScreen(Value(screen->id), property.name, parentNode());
            if (!value.isNone()) item->setValueForKey(property.name, value);
        }
        // Unset properties become empty text, because the context is given plain strings here.
        context.type = item->Type.value_or("");
        context.state = item->State.value_or("");
        context.reason = item->Reason.value_or("");
    } else {
        // Blanking has to come first, or it would wipe the values set next. For a project named
        // "Web", Project, AreaPath and IterationPath all start as "Web".
        Util::initObjectWithEmptyString(*item);
        item->Project = project->stringValue();
        item->AreaPath = item->Project;
        item->IterationPath = item->Project;
    }
    // Set before the form is shown, because the form's lists are fetched through lookups_. The
    // context is moved away here and must not be read afterwards.
    lookups_->setContext(std::move(context));
    controller->ShowDetail(Value(item), screen->detailViewController, std::nullopt);
}

// Checks the item, gathers every complaint so the user sees them together, and sends nothing while
// there is one. A row that holds no WorkItem is ignored.
void TFSBridgeDataController::saveRow(const Value& row, const std::shared_ptr<DetailForm>& sender) {
    auto item = row.asObjectOf<WorkItem>();
    if (!item) return;
    const std::string none = LocalizedStrings::None();
    auto empty = [](const std::optional<std::string>& text) { return !text || text->empty(); };
    // For fields picked from a list, the localized "None" entry counts as no choice. Title and
    // Description use the plain test, so the same word typed there is accepted.
    auto unchosen = [&](const std::optional<std::string>& text) { return empty(text) || *text == none; };
    std::vector<std::string> messages;
    if (unchosen(item->Type)) messages.push_back(LocalizedStrings::WorkItemTypeInvalid());
    if (empty(item->Title)) messages.push_back(LocalizedStrings::TitleInvalid());
    if (empty(item->Description)) messages.push_back(LocalizedStrings::DescriptionInvalid());
    if (unchosen(item->AssignedTo)) messages.push_back(LocalizedStrings::AssignedToInvalid());
    if (unchosen(item->State)) messages.push_back(LocalizedStrings::StateIsInvalid());
    if (unchosen(item->Reason)) messages.push_back(LocalizedStrings::ReasonIsInvalid());
    if (!messages.empty()) {
        MessageHelper::ShowMultipleMessage(messages, false);
        return;
    }
    // The whole item travels as the second parameter, after the collection's Id.
    MutableArray parameters = ChainParameters(*this, parentNode()).column(SCREEN_TFS_COLLECTION_ID, "Id").value(Value(item)).take();
    if (!parameters) return;
    // A weak reference, so a pending call does not keep a closed form alive; the callback must
    // lock it before use.
    std::weak_ptr<DetailForm> form = sender;
    ActionCall::send<TFSBridgeDataController>(
        tfsService("WorkItem"), workItemMode_ == 2 ? "UpdateWorkItem" : "CreateWorkItem", std::move(parameters),
        host(), strongSelf(), [form](TFSBridgeDataController& self, const SingleResponse& reply) {
            MessageHelper::ShowMessage(replySentence(reply), false);
            // The form closes and marks the list for reloading; without one the list reloads now.
            if (auto shown = form.lock()) shown->afterSave();
            else self.reloadList();
        });
}
