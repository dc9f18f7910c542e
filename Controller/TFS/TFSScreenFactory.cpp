/*
 * Keeps the module's screens as one table of rows and makes a screen record from it for the id
 * asked for. Helpers fill in the fields that a group of rows shares, and table() builds the rows
 * once. GetScreen() takes a record from the table, then changes it for the two ids whose title or
 * parameters depend on the screen they are opened from. Controllers, parameter methods and child
 * screens are given as text, so a name changed elsewhere must be changed in its row too, as the
 * compiler does not compare them.
 */
#include "Controller/TFS/TFSScreenFactory.h"
#include "Controller/TFS/TFSScreenIds.h"

#include <initializer_list>

#include "Controller/Windows/ScreenTable.h"
#include "bridge/ResponseRow.h"
#include "screens/BaseDataController.h"

namespace {

using Row = ScreenTable::Row;

// Search, detail, share, home, refresh and expand/collapse, then the list's own buttons.
std::vector<std::uint32_t> standardButtons(std::initializer_list<std::uint32_t> more = {}) {
    // Every list row starts with these six, so a number changed here changes on all the lists. The
    // menus and the file viewer do not go through this function.
    std::vector<std::uint32_t> buttons = {7, 27, 40, 12, 4, 35};
    // The extra numbers follow in the order given, and a repeat is not dropped:
    // standardButtons({17, 1, 2}) gives 7, 27, 40, 12, 4, 35, 17, 1, 2. The default empty list
    // appends nothing.
    buttons.insert(buttons.end(), more);
    return buttons;
}

// A list shown as columns, switching to tiles of its key field.
Row list(Row row) {
    // The entry comes in by value and is handed back filled in, so the call can stand inside the
    // table's initialiser. These three assignments overwrite what the entry set for the same
    // fields; a screen with a data controller of its own has to be written without this helper, as
    // the file viewer's row is.
    row.dataController = "TFSBridgeDataController";
    row.rowView = "ColumnsRowViewController";
    row.alternateRowView = "GenericRowViewController";
    return row;
}

// A list that starts as tiles.
Row tiles(Row row) {
    row = list(std::move(row));
    // The swap has to follow list(): done before it, both views would be set again and the screen
    // would start as columns. After it rowView is GenericRowViewController and alternateRowView is
    // ColumnsRowViewController.
    std::swap(row.rowView, row.alternateRowView);
    return row;
}

// The work-item lists add and edit through the work-item form.
Row workItems(Row row) {
    // The text names the form class, so the two must change together; list() leaves this field
    // alone. The rows built this way all have Id as their key field and carry buttons 1 and 2
    // beside the standard ones.
    row.detailViewController = "WorkItemDetailViewController";
    return list(std::move(row));
}

// The rows link to each other by id: Collections opens SCREEN_TFS_COLLECTION_HOME_ID, that menu
// lists SCREEN_TFS_PROJECT_ID, and a project opens SCREEN_TFS_PROJECT_HOME_ID with the lists of
// one project. A new list therefore needs its own row here and also its id in the menu, row or
// child-screen method that leads to it.
const ScreenTable& table() {
    // Built on the first call, and once only even with several threads, as C++ guarantees for a
    // local static. A bridgeParameters pair is a column and the screen whose selected row supplies
    // it: Builds takes Id from the collections list and Name from the projects list. One screen
    // may supply several columns, as SCREEN_TFS_WORKSPACE_ID gives Name and OwnerName for the
    // mappings. The fields of an entry must stay in the order in which Row declares them, which
    // C++ requires of designated initialisers.
    static const ScreenTable screens({
        ScreenTable::menu({.id = "SCREEN_TFS_COLLECTION_HOME_ID",
                           .title = "Collection",
                           .titleField = "Collection",
                           .image = "collections",
                           .childScreens = {"SCREEN_TFS_PROJECT_ID", "SCREEN_TFS_WORKSPACE_ID", "SCREEN_TFS_SHELVESET_ID",
                                            "SCREEN_TFS_USER_ID", "SCREEN_TFS_GROUP_ID"}}),
        ScreenTable::menu({.id = "SCREEN_TFS_PROJECT_HOME_ID",
                           .title = "Project",
                           .titleField = "Name",
                           .image = "projects",
                           .childScreens = {"SCREEN_TFS_QUERY_ID", "SCREEN_TFS_WORKITEM_ID", "SCREEN_TFS_BUILD_ID",
                                            "SCREEN_TFS_BRANCH_ID", "SCREEN_TFS_PENDINGSET_ID", "SCREEN_TFS_LABEL_ID",
                                            "SCREEN_TFS_SOURCE_CONTROL_ID"}}),

        tiles({.id = "SCREEN_TFS_COLLECTION_ID",
               .title = "Collections",
               .titleField = "name",
               .disclosure = true,
               .buttons = standardButtons(),
               .brigeType = tfsService("Server"),
               .bridgeMethod = "Collections",
               .keyFields = {"Collection"},
               .image = "collections",
               .childscreen = "SCREEN_TFS_COLLECTION_HOME_ID"}),
        tiles({.id = "SCREEN_TFS_PROJECT_ID",
               .title = "Projects",
               .disclosure = true,
               .buttons = standardButtons(),
               .brigeType = tfsService("Server"),
               .bridgeMethod = "Projects",
               .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}},
               .keyFields = {"Name"},
               .image = "projects",
               .childscreen = "SCREEN_TFS_PROJECT_HOME_ID"}),
        // A folder row opens the record's own child, a nested query list; any other row the result.
        list({.id = "SCREEN_TFS_QUERY_ID",
              .title = "Queries",
              .disclosure = true,
              .buttons = standardButtons(),
              .brigeType = tfsService("Query"),
              .bridgeMethod = "Queries",
              .determinBridgeParameters = "queryParameters",
              .keyFields = {"Name"},
              .image = "workitemqueries",
              .childscreen = "SCREEN_TFS_QUERY_ID",
              .determineChildScreen = "queryChildScreen"}),
        workItems({.id = "SCREEN_TFS_EXECUTE_QUERY_ID",
                   .title = "Query Result",
                   .titleField = "Name",
                   .buttons = standardButtons({1, 2}),
                   .brigeType = tfsService("Query"),
                   .bridgeMethod = "ExecuteQuery",
                   .determinBridgeParameters = "executeQueryParameters",
                   .keyFields = {"Id"},
                   .image = "workitems"}),
        workItems({.id = "SCREEN_TFS_WORKITEM_ID",
                   .title = "WorkItems",
                   .buttons = standardButtons({1, 2}),
                   .brigeType = tfsService("WorkItem"),
                   .bridgeMethod = "ProjectWorkItems",
                   .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}, {"Name", "SCREEN_TFS_PROJECT_ID"}},
                   .keyFields = {"Id"},
                   .image = "workitems"}),
        list({.id = "SCREEN_TFS_WORKITEM_CHANGESET_ID",
              .title = "ChangeSets",
              .disclosure = true,
              .buttons = standardButtons({16}),
              .brigeType = tfsService("WorkItem"),
              .bridgeMethod = "ChangeSets",
              .determinBridgeParameters = "workitemChangesetParameters",
              .keyFields = {"Id"},
              .image = "thistory",
              .childscreen = "SCREEN_TFS_CHANGESET_CHANGES_ID"}),
        list({.id = "SCREEN_TFS_BUILD_ID",
              .title = "Builds",
              .disclosure = true,
              .buttons = standardButtons({14}),
              .brigeType = tfsService("Build"),
              .bridgeMethod = "Builds",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}, {"Name", "SCREEN_TFS_PROJECT_ID"}},
              .keyFields = {"Name"},
              .image = "build",
              .childscreen = "SCREEN_TFS_BUILD_DETAIL_ID"}),
        list({.id = "SCREEN_TFS_BUILD_DETAIL_ID",
              .title = "Build Runs",
              .titleField = "Name",
              .buttons = standardButtons({15, 17, 16}),
              .brigeType = tfsService("Build"),
              .bridgeMethod = "BuildDetails",
              .determinBridgeParameters = "buildDetailParameters",
              .keyFields = {"Number"},
              .image = "build"}),
        list({.id = "SCREEN_TFS_BUILD_CHANGESET_ID",
              .title = "Changesets",
              .disclosure = true,
              .buttons = standardButtons({16}),
              .brigeType = tfsService("Changeset"),
              .bridgeMethod = "BuildChangeSets",
              .determinBridgeParameters = "buildChangesetParameters",
              .keyFields = {"Id"},
              .image = "thistory",
              .childscreen = "SCREEN_TFS_CHANGESET_CHANGES_ID"}),
        workItems({.id = "SCREEN_TFS_BUILD_WORKITEM_ID",
                   .title = "WorkItems",
                   .buttons = standardButtons({17, 1, 2}),
                   .brigeType = tfsService("WorkItem"),
                   .bridgeMethod = "BuildWorkItems",
                   .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"},
                                        {"Name", "SCREEN_TFS_PROJECT_ID"},
                                        {"Number", "SCREEN_TFS_BUILD_DETAIL_ID"}},
                   .keyFields = {"Id"},
                   .image = "workitems"}),
        list({.id = "SCREEN_TFS_CHANGESET_CHANGES_ID",
              .title = "Changes",
              .titleField = "Id",
              .disclosure = true,
              .buttons = standardButtons(),
              .brigeType = tfsService("Changeset"),
              .bridgeMethod = "Changes",
              .determinBridgeParameters = "changesParameters",
              .keyFields = {"Item"},
              .image = "thistory",
              .toSegue = SEGUE_SOURCE,
              .determineChildScreen = "changesChildScreen"}),
        workItems({.id = "SCREEN_TFS_CHANGESET_WORKITEM_ID",
                   .title = "WorkItems",
                   .buttons = standardButtons({17, 1, 2}),
                   .brigeType = tfsService("WorkItem"),
                   .bridgeMethod = "ChangesetWorkItems",
                   .determinBridgeParameters = "changesetWorkItemParameters",
                   .keyFields = {"Id"},
                   .image = "workitems"}),
        // The file viewer: its own view controller loads it; the viewer adds undo, check-in
        // and check-out when opened from source control.
        {.id = "SCREEN_TFS_SOURCE_ID",
         .title = "Source",
         .titleField = "Id",
         .dataController = "SourceDataController",
         .disclosure = true,
         .buttons = {40, 12},
         .brigeType = tfsService("Server"),
         .bridgeMethod = "DownloadFile"},
        list({.id = "SCREEN_TFS_BRANCH_ID",
              .title = "Branches",
              .buttons = standardButtons(),
              .brigeType = tfsService("Branch"),
              .bridgeMethod = "Branches",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}, {"Name", "SCREEN_TFS_PROJECT_ID"}},
              .keyFields = {"Branch"},
              .image = "schemas"}),
        list({.id = "SCREEN_TFS_PENDINGSET_ID",
              .title = "Pending Sets",
              .disclosure = true,
              .buttons = standardButtons(),
              .brigeType = tfsService("Server"),
              .bridgeMethod = "GetPendingSets",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}, {"Name", "SCREEN_TFS_PROJECT_ID"}},
              .keyFields = {"Name"},
              .image = "pendingsets",
              .childscreen = "SCREEN_TFS_PENDINGSET_CHANGES_ID"}),
        list({.id = "SCREEN_TFS_PENDINGSET_CHANGES_ID",
              .title = "Pending Changes",
              .buttons = standardButtons({18, 19}),
              .brigeType = tfsService("Server"),
              .bridgeMethod = "GetPendingChanges",
              .determinBridgeParameters = "pendingChangesParameters",
              .keyFields = {"FileName"},
              .image = "pendingsets"}),
        list({.id = "SCREEN_TFS_LABEL_ID",
              .title = "Labels",
              .disclosure = true,
              .buttons = standardButtons(),
              .brigeType = tfsService("Server"),
              .bridgeMethod = "GetLabels",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}, {"Name", "SCREEN_TFS_PROJECT_ID"}},
              .keyFields = {"Name"},
              .image = "labels",
              .childscreen = "SCREEN_TFS_LABEL_ITEMS_ID"}),
        list({.id = "SCREEN_TFS_LABEL_ITEMS_ID",
              .title = "Label Items",
              .titleField = "Name",
              .disclosure = true,
              .buttons = standardButtons(),
              .brigeType = tfsService("Server"),
              .bridgeMethod = "GetLabelItems",
              .determinBridgeParameters = "labelItemsParameters",
              .keyFields = {"Item"},
              .image = "labels",
              .toSegue = SEGUE_SOURCE,
              .determineChildScreen = "labelItemsChildScreen"}),
        // The parameter method wins over the map; the title depends on the parent (below).
        list({.id = SCREEN_TFS_SOURCE_CONTROL_ID,
              .title = "SourceControl",
              .disclosure = true,
              .buttons = standardButtons({17}),
              .brigeType = tfsService("Server"),
              .bridgeMethod = "SourceControl",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}, {"Name", "SCREEN_TFS_PROJECT_ID"}},
              .determinBridgeParameters = "sourceControlParameters",
              .keyFields = {"Item"},
              .image = "sourcecontrol",
              .determineChildScreen = "sourceControlChildScreen"}),
        // ServerItem comes from the screen it is opened from (below).
        list({.id = SCREEN_TFS_SOURCECONTROL_HISTORY_ID,
              .title = "Changesets",
              .disclosure = true,
              .buttons = standardButtons({16}),
              .brigeType = tfsService("Changeset"),
              .bridgeMethod = "GetHistory",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}},
              .keyFields = {"Id"},
              .image = "thistory",
              .childscreen = "SCREEN_TFS_CHANGESET_CHANGES_ID"}),
        list({.id = "SCREEN_TFS_WORKSPACE_ID",
              .title = "WorkSpaces",
              .disclosure = true,
              .buttons = standardButtons({3}),
              .brigeType = tfsService("Server"),
              .bridgeMethod = "GetWorkSpaces",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}},
              .keyFields = {"Name"},
              .image = "workspace",
              .childscreen = "SCREEN_TFS_WORKSPACE_MAPPING_ID"}),
        list({.id = "SCREEN_TFS_WORKSPACE_MAPPING_ID",
              .title = "Mappings",
              .titleField = "Name",
              .buttons = standardButtons({3}),
              .brigeType = tfsService("Server"),
              .bridgeMethod = "GetWorkSpaceMapping",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"},
                                   {"Name", "SCREEN_TFS_WORKSPACE_ID"},
                                   {"OwnerName", "SCREEN_TFS_WORKSPACE_ID"}},
              .keyFields = {"LocalItem"},
              .image = "workspace"}),
        list({.id = "SCREEN_TFS_USER_ID",
              .title = "Users",
              .buttons = standardButtons(),
              .brigeType = tfsService("Server"),
              .bridgeMethod = "GetValidUsers",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}},
              .keyFields = {"AccountName"},
              .image = "users"}),
        list({.id = "SCREEN_TFS_GROUP_ID",
              .title = "Groups",
              .buttons = standardButtons(),
              .brigeType = tfsService("Server"),
              .bridgeMethod = "GetValidGroups",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"}},
              .keyFields = {"AccountName"},
              .image = "groups"}),
        list({.id = "SCREEN_TFS_SHELVESET_ID",
              .title = "ShelveSets",
              .disclosure = true,
              .buttons = standardButtons(),
              .brigeType = tfsService("Changeset"),
              .bridgeMethod = "ShelveSets",
              .determinBridgeParameters = "shelvesetParameters",
              .keyFields = {"Name"},
              .image = "shelvesets",
              .childscreen = "SCREEN_TFS_SHELVESET_PENDINGSET_CHANGE_ID"}),
        list({.id = "SCREEN_TFS_SHELVESET_PENDINGSET_CHANGE_ID",
              .title = "Changes",
              .disclosure = true,
              .buttons = standardButtons(),
              .brigeType = tfsService("Changeset"),
              .bridgeMethod = "ShelveSetChanges",
              .bridgeParameters = {{"Id", "SCREEN_TFS_COLLECTION_ID"},
                                   {"Name", "SCREEN_TFS_SHELVESET_ID"},
                                   {"OwnerName", "SCREEN_TFS_SHELVESET_ID"}},
              .keyFields = {"FileName"},
              .image = "shelvesets",
              .determineChildScreen = "shelvesetChangeseChildScreen"}),
    });
    // The static lives until the program ends, so the reference stays valid. It is const, so a
    // change meant for one opened screen has to be made on the record taken from it.
    return screens;
}

std::string parentScreenId(const ParentPtr& parent) {
    // Both steps can come up empty: there may be no parent, and a parent may have no screen.
    // Either way the result is an empty text, so callers can compare it with an id without testing
    // for null first.
    ScreenDataPtr screen = parent ? parent->screen() : nullptr;
    return screen ? screen->id : std::string();
}

// A folder opened from source control is titled with its row's Item; the top level, or a
// folder row without one, keeps the fixed title.
std::string sourceControlTitle(const ParentPtr& parent, const std::string& fixedTitle) {
    // Only a list opened from this same screen id is a folder. Opened from the project menu, the
    // parent's id is SCREEN_TFS_PROJECT_HOME_ID and the fixed title stays. A missing parent gives
    // an empty id and leaves here too, so parent is not null in the lines below.
    if (parentScreenId(parent) != SCREEN_TFS_SOURCE_CONTROL_ID) return fixedTitle;
    auto row = parent->data().asObjectOf<ResponseRow>();
    // The columns come from the parent's table, because the row belongs to that list and not to
    // the one being made.
    BaseDataControllerPtr controller = parent->dataController();
    // The order of the tests matters: the controller is known to be there before its table is
    // asked for.
    if (!row || !controller || !controller->table()) return fixedTitle;
    const std::string item = row->GetColumnValue("Item", controller->table()->Columns).stringValue();
    // With the Item "$/Sales/Web" the new list is titled "$/Sales/Web"; with an empty one it stays
    // "SourceControl".
    return item.empty() ? fixedTitle : item;
}

}  // namespace

// TFSModule hands this function's address to setModuleFactory(), so its parameters and result have
// to keep fitting what the registry takes.
std::shared_ptr<TFSBridgeScreenData> TFSScreenFactory::GetScreen(const std::string& screenId, const ParentPtr& parent) {
    // The record is made for this call, so a title set on it below does not reach the table: the
    // next request for the same id starts again from the fixed title.
    auto screen = table().makeScreen<TFSBridgeScreenData>(screenId, parent);
    // Any id but the two tested here goes back as the table made it. For the history list, the
    // value stored under ServerItem is the id of a screen, not an item: opened from
    // SCREEN_TFS_SOURCE_CONTROL_ID, the parameters name SCREEN_TFS_COLLECTION_ID for Id and
    // SCREEN_TFS_SOURCE_CONTROL_ID for ServerItem.
    if (screenId == SCREEN_TFS_SOURCE_CONTROL_ID) {
        // The fixed title goes in and comes back unchanged unless the parent is a source-control
        // folder, so the top level can take the same call.
        screen->title = sourceControlTitle(parent, screen->title);
    } else if (screenId == SCREEN_TFS_SOURCECONTROL_HISTORY_ID) {
        // The item's ServerItem is read from the row selected on the screen the history was asked from.
        screen->bridgeParameters.setObject(Value(parentScreenId(parent)), "ServerItem");
    }
    return screen;
}
