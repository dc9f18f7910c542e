/*
 * Describes the Oracle module's screens as one constant table and makes a screen's record from it
 * on request. A row names the controller, the row views, the buttons and, for a list, the bridge
 * call with its parameters. Each parameter pairs a column with the screen whose selected row
 * supplies it: a table's columns need TABLE_NAME from the tables list and USERNAME from the users
 * list. The dependency and reference lists can be opened from several lists, so their method and
 * parameters are filled in after the table has made the record.
 */
#include "Controller/Oracle/OracleScreenFactory.h"

#include "screens/ScreenConstants.h"
#include "screens/ModuleScreenTable.h"

namespace {

// The controller of the three menus (user, table and view). Their rows name no bridge type or
// method; the content is the list of childScreens, in the order given there. Each id in such a
// list needs a row of its own in kRows, which describes the screen that the entry stands for.
constexpr const char* kMenu = "MetroDataController";
// The controller of the lists filled by the bridge, the table designer excepted. The name must
// equal the one OracleBridgeDataController registers. Its script handler sends the screen's
// bridgeEntity, so a row here that offers button 8 also sets that field: the tables list has 8 and
// "TABLE", the columns of an index have neither. Buttons 10 and 11 stand on the lists whose
// objects can open the dependencies and references.
constexpr const char* kObjects = "OracleBridgeDataController";
// The controller of the two query screens, under the name OracleModule registers. These rows set
// no bridge type or method, because the statement comes from the user and the service from the
// module's row in ServerModule.
constexpr const char* kQuery = "OracleQueryDataController";
// The main row view of the users list and the menus, and the alternate one of the other lists that
// have two. Rows with an alternate view are also the ones that carry button 35, so the two should
// be changed together.
constexpr const char* kGeneric = "GenericRowViewController";
// The main row view of the bridge's lists other than the users. Browse and the table designer have
// this view alone, and accordingly no button 35.
constexpr const char* kColumns = "ColumnsRowViewController";
// Besides naming its own row, this id tells the view's column and trigger lists where to read
// VIEW_NAME, and it decides the method in bindToOpeningList. The user's menu spells the same id
// out as a literal, so a change here has to be made there too.
constexpr const char* kViews = "SCREEN_ORACLE_VIEW";
// OracleBridgeDataController opens this screen by the same literal, so both must stay equal. Its
// row leaves out the bridge method and the parameters, which GetScreen adds.
constexpr const char* kDependencies = "SCREEN_ORACLE_DEPENDENCY";
// Opened by literal from OracleBridgeDataController as well, and completed by GetScreen in the
// same way as the dependencies.
constexpr const char* kReferences = "SCREEN_ORACLE_REFERENCE";

// In the order the module compares them. Every list of a user reads the user from the
// selected one. A user opens the user's menu, a table the table's menu.
constexpr ScreenTableRow kRows[] = {
    {.id = kOracleUsers, .title = "Users", .dataController = kObjects, .rowView = kGeneric, .alternateRowView = kColumns,
     .buttons = {5, 4, 12, 7, 27, 40, 35}, .childscreen = "SCREEN_ORACLE_USER_HOME",
     .brigeType = "Dornvale.Bridge.Oracle.User, Dornvale.Bridge.Oracle", .bridgeMethod = "GetAllUsers",
     .keyFields = {"USERNAME"}, .titleField = "name", .image = "user", .disclosure = true},
    {.id = "SCREEN_ORACLE_USER_HOME", .title = "Objects", .dataController = kMenu, .rowView = kGeneric,
     .buttons = {5, 12},
     .childScreens = {"SCREEN_ORACLE_TABLE", "SCREEN_ORACLE_VIEW", "SCREEN_ORACLE_INDEX", "SCREEN_ORACLE_PROCEDURE",
                      "SCREEN_ORACLE_FUNCTION", "SCREEN_ORACLE_TRIGGER", "SCREEN_ORACLE_TYPE",
                      "SCREEN_ORACLE_SEQUENCE", "SCREEN_ORACLE_SYNONYM", "SCREEN_ORACLE_PACKAGE"},
     .titleField = "USERNAME", .image = "user", .disclosure = true, .contentismenu = true},
    // Add and edit open the table designer, remove the drop script: offered through one button
    // (30), which keeps the script button on a phone's toolbar.
    {.id = kOracleTables, .title = "Tables", .dataController = kObjects, .rowView = kColumns, .alternateRowView = kGeneric,
     .buttons = {4, 5, 7, 27, 8, 10, 11, 12, 40, 35, 30}, .childscreen = "SCREEN_ORACLE_TABLE_HOME",
     .brigeType = "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle",
     .bridgeMethod = "Tables", .bridgeParameters = {{"USERNAME", kOracleUsers}}, .keyFields = {"TABLE_NAME"},
     .bridgeEntity = "TABLE", .image = "tables", .disclosure = true},
    // The table designer, opened by the add and edit actions of the tables; its data
    // controller lists the parameters.
    {.id = "SCREEN_ORACLE_TABLE_ADD_EDIT_ID", .title = "Table", .dataController = "OracleTableAddEditDataController",
     .rowView = kColumns, .buttons = {12, 1, 2, 3, 8, 40},
     .brigeType = "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle", .bridgeMethod = "Columns",
     .determinBridgeParameters = "tableParameters", .detailViewController = "OracleTableColumnDetailViewController"},
    {.id = kViews, .title = "Views", .dataController = kObjects, .rowView = kColumns, .alternateRowView = kGeneric,
     .buttons = {4, 5, 7, 27, 8, 10, 11, 12, 40, 35}, .childscreen = "SCREEN_ORACLE_VIEW_HOME_ID",
     .brigeType = "Dornvale.Bridge.Oracle.View, Dornvale.Bridge.Oracle", .bridgeMethod = "Views",
     .bridgeParameters = {{"USERNAME", kOracleUsers}}, .keyFields = {"VIEW_NAME"}, .bridgeEntity = "VIEW",
     .image = "views", .disclosure = true},
    {.id = "SCREEN_ORACLE_INDEX", .title = "Indexes", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 8, 12, 40, 35},
     .childscreen = "SCREEN_ORACLE_INDEX_COLUMNS",
     .brigeType = "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle", .bridgeMethod = "Indexes",
     .bridgeParameters = {{"USERNAME", kOracleUsers}}, .keyFields = {"INDEX_NAME"}, .bridgeEntity = "INDEX",
     .image = "indexes", .disclosure = true},
    {.id = "SCREEN_ORACLE_INDEX_COLUMNS", .title = "Columns", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle", .bridgeMethod = "IndexColumns",
     .bridgeParameters = {{"INDEX_NAME", "SCREEN_ORACLE_INDEX"}, {"USERNAME", kOracleUsers}},
     .keyFields = {"COLUMN_NAME"}, .titleField = "INDEX_NAME", .image = "columns"},
    {.id = "SCREEN_ORACLE_PACKAGE", .title = "Packages", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 8, 10, 11, 12, 40, 35},
     .childscreen = "SCREEN_ORACLE_PACKAGE_CHILDREN",
     .brigeType = "Dornvale.Bridge.Oracle.Package, Dornvale.Bridge.Oracle", .bridgeMethod = "Packages",
     .bridgeParameters = {{"USERNAME", kOracleUsers}}, .keyFields = {"OBJECT_NAME"}, .bridgeEntity = "PACKAGE",
     .image = "packages", .disclosure = true},
    // A package's procedures.
    {.id = "SCREEN_ORACLE_PACKAGE_CHILDREN", .title = "Columns", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 40, 35},
     .childscreen = "SCREEN_ORACLE_PACKAGE_ARGUMENTS",
     .brigeType = "Dornvale.Bridge.Oracle.Package, Dornvale.Bridge.Oracle", .bridgeMethod = "Children",
     .bridgeParameters = {{"OBJECT_NAME", "SCREEN_ORACLE_PACKAGE"}, {"USERNAME", kOracleUsers}},
     .keyFields = {"PROCEDURE_NAME"}, .titleField = "OBJECT_NAME", .image = "procedures", .disclosure = true},
    {.id = "SCREEN_ORACLE_PACKAGE_ARGUMENTS", .title = "Columns", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Package, Dornvale.Bridge.Oracle", .bridgeMethod = "Arguments",
     .bridgeParameters = {{"PROCEDURE_NAME", "SCREEN_ORACLE_PACKAGE_CHILDREN"},
                          {"OBJECT_NAME", "SCREEN_ORACLE_PACKAGE"}, {"USERNAME", kOracleUsers}},
     .keyFields = {"ARGUMENT_NAME"}, .titleField = "PROCEDURE_NAME", .image = "arguments"},
    {.id = "SCREEN_ORACLE_PROCEDURE", .title = "Procedures", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 8, 10, 11, 12, 40, 35},
     .childscreen = "SCREEN_ORACLE_PROCEDURE_ARGUMENTS",
     .brigeType = "Dornvale.Bridge.Oracle.Procedure, Dornvale.Bridge.Oracle", .bridgeMethod = "Procedures",
     .bridgeParameters = {{"USERNAME", kOracleUsers}}, .keyFields = {"OBJECT_NAME"}, .bridgeEntity = "PROCEDURE",
     .image = "procedures", .disclosure = true},
    {.id = "SCREEN_ORACLE_PROCEDURE_ARGUMENTS", .title = "Arguments", .dataController = kObjects,
     .rowView = kColumns, .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Procedure, Dornvale.Bridge.Oracle", .bridgeMethod = "Arguments",
     .bridgeParameters = {{"OBJECT_NAME", "SCREEN_ORACLE_PROCEDURE"}, {"USERNAME", kOracleUsers}},
     .keyFields = {"ARGUMENT_NAME"}, .titleField = "OBJECT_NAME", .image = "arguments"},
    {.id = "SCREEN_ORACLE_FUNCTION", .title = "Functions", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 8, 10, 11, 12, 40, 35},
     .childscreen = "SCREEN_ORACLE_FUNCTION_ARGUMENTS",
     .brigeType = "Dornvale.Bridge.Oracle.Function, Dornvale.Bridge.Oracle", .bridgeMethod = "Functions",
     .bridgeParameters = {{"USERNAME", kOracleUsers}}, .keyFields = {"OBJECT_NAME"}, .bridgeEntity = "FUNCTION",
     .image = "functions", .disclosure = true},
    {.id = "SCREEN_ORACLE_FUNCTION_ARGUMENTS", .title = "Columns", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Function, Dornvale.Bridge.Oracle", .bridgeMethod = "Arguments",
     .bridgeParameters = {{"OBJECT_NAME", "SCREEN_ORACLE_FUNCTION"}, {"USERNAME", kOracleUsers}},
     .keyFields = {"ARGUMENT_NAME"}, .titleField = "OBJECT_NAME", .image = "arguments"},
    {.id = "SCREEN_ORACLE_TRIGGER", .title = "Triggers", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 8, 10, 11, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle", .bridgeMethod = "Triggers",
     .bridgeParameters = {{"USERNAME", kOracleUsers}}, .keyFields = {"TRIGGER_NAME"}, .bridgeEntity = "TRIGGER",
     .image = "triggers"},
    {.id = "SCREEN_ORACLE_TYPE", .title = "Types", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 8, 10, 11, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle", .bridgeMethod = "Types",
     .bridgeParameters = {{"USERNAME", kOracleUsers}}, .keyFields = {"TYPE_NAME"}, .bridgeEntity = "TYPE",
     .image = "types"},
    {.id = "SCREEN_ORACLE_SEQUENCE", .title = "Sequences", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 8, 10, 11, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle", .bridgeMethod = "Sequences",
     .bridgeParameters = {{"USERNAME", kOracleUsers}}, .keyFields = {"SEQUENCE_NAME"}, .bridgeEntity = "SEQUENCE",
     .image = "sequences"},
    {.id = "SCREEN_ORACLE_SYNONYM", .title = "Synonyms", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 8, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle", .bridgeMethod = "Synonyms",
     .bridgeParameters = {{"USERNAME", kOracleUsers}}, .keyFields = {"SYNONYM_NAME"}, .bridgeEntity = "SYNONYM",
     .image = "aliases"},
    {.id = "SCREEN_ORACLE_TABLE_HOME", .title = "Objects", .dataController = kMenu, .rowView = kGeneric,
     .buttons = {5, 12},
     .childScreens = {"SCREEN_ORACLE_TABLE_COLUMN", "SCREEN_ORACLE_TABLE_CONSTRAINT", "SCREEN_ORACLE_TABLE_INDEX",
                      "SCREEN_ORACLE_TABLE_TRIGGER", "SCREEN_ORACLE_TABLE_BROWSE_ID"},
     .titleField = "TABLE_NAME", .disclosure = true, .contentismenu = true},
    {.id = "SCREEN_ORACLE_TABLE_BROWSE_ID", .title = "Browse", .dataController = kObjects, .rowView = kColumns,
     .buttons = {4, 5, 7, 27, 12, 40}, .brigeType = "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle",
     .bridgeMethod = "Browse", .bridgeParameters = {{"TABLE_NAME", kOracleTables}, {"USERNAME", kOracleUsers}},
     .image = "columns"},
    {.id = "SCREEN_ORACLE_TABLE_COLUMN", .title = "Columns", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle", .bridgeMethod = "Columns",
     .bridgeParameters = {{"TABLE_NAME", kOracleTables}, {"USERNAME", kOracleUsers}}, .keyFields = {"COLUMN_NAME"},
     .image = "columns"},
    {.id = "SCREEN_ORACLE_TABLE_CONSTRAINT", .title = "Constraints", .dataController = kObjects,
     .rowView = kColumns, .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 8, 40, 35},
     .childscreen = "SCREEN_ORACLE_TABLE_CONSTRAINT_COLUMNS",
     .brigeType = "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle", .bridgeMethod = "Constraints",
     .bridgeParameters = {{"TABLE_NAME", kOracleTables}, {"USERNAME", kOracleUsers}}, .keyFields = {"CONSTRAINT_NAME"},
     .bridgeEntity = "CONSTRAINT", .image = "constraints", .disclosure = true},
    // The table and the constraint, and no user.
    {.id = "SCREEN_ORACLE_TABLE_CONSTRAINT_COLUMNS", .title = "Columns", .dataController = kObjects,
     .rowView = kColumns, .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle", .bridgeMethod = "ConstraintColumns",
     .bridgeParameters = {{"TABLE_NAME", kOracleTables}, {"CONSTRAINT_NAME", "SCREEN_ORACLE_TABLE_CONSTRAINT"}},
     .keyFields = {"COLUMN_NAME"}, .titleField = "CONSTRAINT_NAME", .image = "columns"},
    {.id = "SCREEN_ORACLE_TABLE_INDEX", .title = "Indexes", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 8, 40, 35},
     .childscreen = "SCREEN_ORACLE_TABLE_INDEX_COLUMNS",
     .brigeType = "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle", .bridgeMethod = "Indexes",
     .bridgeParameters = {{"TABLE_NAME", kOracleTables}, {"USERNAME", kOracleUsers}}, .keyFields = {"INDEX_NAME"},
     .bridgeEntity = "INDEX", .image = "indexes", .disclosure = true},
    // The index and the user, and no table.
    {.id = "SCREEN_ORACLE_TABLE_INDEX_COLUMNS", .title = "Columns", .dataController = kObjects,
     .rowView = kColumns, .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle", .bridgeMethod = "IndexColumns",
     .bridgeParameters = {{"INDEX_NAME", "SCREEN_ORACLE_TABLE_INDEX"}, {"USERNAME", kOracleUsers}},
     .keyFields = {"COLUMN_NAME"}, .titleField = "INDEX_NAME", .image = "columns"},
    {.id = "SCREEN_ORACLE_TABLE_TRIGGER", .title = "Triggers", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 8, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Table, Dornvale.Bridge.Oracle", .bridgeMethod = "Triggers",
     .bridgeParameters = {{"TABLE_NAME", kOracleTables}, {"USERNAME", kOracleUsers}}, .keyFields = {"TRIGGER_NAME"},
     .bridgeEntity = "TRIGGER", .image = "triggers"},
    {.id = "SCREEN_ORACLE_VIEW_HOME_ID", .title = "Objects", .dataController = kMenu, .rowView = kGeneric,
     .buttons = {5, 12}, .childScreens = {"SCREEN_ORACLE_VIEW_COLUMN", "SCREEN_ORACLE_VIEW_TRIGGER"},
     .titleField = "VIEW_NAME", .disclosure = true, .contentismenu = true},
    {.id = "SCREEN_ORACLE_VIEW_COLUMN", .title = "Columns", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.View, Dornvale.Bridge.Oracle", .bridgeMethod = "Columns",
     .bridgeParameters = {{"VIEW_NAME", kViews}, {"USERNAME", kOracleUsers}}, .keyFields = {"COLUMN_NAME"},
     .image = "columns"},
    {.id = "SCREEN_ORACLE_VIEW_TRIGGER", .title = "Triggers", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 8, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.View, Dornvale.Bridge.Oracle", .bridgeMethod = "Triggers",
     .bridgeParameters = {{"VIEW_NAME", kViews}, {"USERNAME", kOracleUsers}}, .keyFields = {"TRIGGER_NAME"},
     .bridgeEntity = "TRIGGER", .image = "triggers"},
    // Method and parameters come from the list they are opened from (see bindToOpeningList).
    {.id = kDependencies, .title = "Dependencies", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle", .keyFields = {"NAME"},
     .image = "odependency"},
    {.id = kReferences, .title = "References", .dataController = kObjects, .rowView = kColumns,
     .alternateRowView = kGeneric, .buttons = {4, 5, 7, 27, 12, 40, 35},
     .brigeType = "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle", .keyFields = {"NAME"},
     .image = "oreference"},
    {.id = SCREEN_QUERY_DATABASE, .title = "Query", .dataController = kQuery, .buttons = {40, 12},
     .childscreen = SCREEN_QUERY_RESULT, .applicationOfParent = true},
    {.id = SCREEN_QUERY_STUDIO, .title = "Query", .dataController = kQuery, .buttons = {9, 12, 31, 32},
     .childscreen = SCREEN_QUERY_RESULT, .applicationOfParent = true},
};

// Dependencies and references are opened from the list whose row was selected: under tables
// and views the bridge's "Dependencies" are what the object depends on, under the other lists
// the two methods swap. The object is the first key of that list's selected row, then the
// user. Without an opening screen the recipe stays empty, as the object would be missing; an
// opening screen without keys gives the user alone.
void bindToOpeningList(OracleBridgeScreenData& record, const ParentPtr& parent) {
    // Both a null parent and a parent without a screen end up as a null opener, so the lines below
    // have one case to test.
    ScreenDataPtr opener = parent ? parent->screen() : nullptr;
    // False for a null opener too, which is then treated like the lists other than tables and
    // views when the method is chosen. The null test has to come first, since the comparisons read
    // the opener's id.
    const bool tableOrView = opener && (opener->id == kOracleTables || opener->id == kViews);
    // Comparing the two flags does the swap. From the tables list, the dependencies screen has
    // true == true and calls "Dependencies", the references screen true == false and calls
    // "References". From the packages list, the dependencies screen has false == true and calls
    // "References", the references screen false == false and calls "Dependencies".
    record.bridgeMethod = tableOrView == (record.id == kDependencies) ? "Dependencies" : "References";
    // The method is set by now even without an opener; only the parameters are left out.
    if (!opener) return;
    // The cast gives null for an opener that is not a bridge screen, and the test for empty keys
    // must precede front(), which is undefined on an empty list. setObject takes the value first
    // and the key second: opened from the packages list, OBJECT_NAME is stored with
    // "SCREEN_ORACLE_PACKAGE". What is stored is the screen to read from, not the name of the
    // selected package.
    if (auto list = std::dynamic_pointer_cast<BridgeScreenData>(opener); list && !list->keyFields.empty())
        record.bridgeParameters.setObject(Value(opener->id), list->keyFields.front());
    // Added after the object, which gives the order the rows of kRows use as well: the object's
    // column first, USERNAME last. It depends only on there being an opener, not on the opener
    // having keys.
    record.bridgeParameters.setObject(Value(kOracleUsers), "USERNAME");
}

}  // namespace

// Every Oracle screen id goes through the table; only the dependencies and references need the
// parent a second time, to learn which list they were opened from.
std::shared_ptr<OracleBridgeScreenData> OracleScreenFactory::GetScreen(const std::string& screenId,
                                                                       const ParentPtr& parent) {
    // Built from kRows on the first call and kept for the later ones. It is const and shared by
    // all calls, so whatever depends on the opening screen must go into the record and never into
    // the table.
    static const ModuleScreenTable<OracleBridgeScreenData> table(kRows);
    // The record is changed below for two of the ids, so this relies on the table making a new one
    // for each call; a shared record would carry the method and parameters of one opening list
    // over to the next.
    std::shared_ptr<OracleBridgeScreenData> record = table.GetScreen(screenId, parent);
    // Views: the lengths are compared first, without a call.
    const std::string_view id = screenId;
    // An id of another length is ruled out by its size: "SCREEN_ORACLE_TABLE" has 19 characters,
    // against 24 for the dependencies and 23 for the references. "SCREEN_ORACLE_PROCEDURE" also
    // has 23, so there the text itself decides. Both ids have rows in kRows, so the record passed
    // on is one the table describes.
    if (id == kDependencies || id == kReferences) bindToOpeningList(*record, parent);
    return record;
}
