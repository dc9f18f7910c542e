/*
 * Keeps the Access module's screens in one table and makes a record from it for each id asked for.
 * The helpers list, objects and parts fill in what rows of a kind share, so an entry states only
 * what sets it apart. Entries are linked by id: a menu names its children, a list names the screen
 * its row opens, and bridgeParameters names the earlier screen whose selected row supplies a
 * value. GetScreen makes the record and then settles which application Query Studio belongs to.
 */
#include "Controller/Access/AccessScreenFactory.h"

#include "Controller/Windows/ScreenTable.h"

namespace {

using Row = ScreenTable::Row;

constexpr const char* GENERIC = "GenericRowViewController";
constexpr const char* COLUMNS = "ColumnsRowViewController";

// Joins the service name into the type string the bridge is called with: "Table" gives
// "Dornvale.Bridge.Access.Table, Dornvale.Bridge.Access", and "Database" gives the same text as
// AccessBridgeDataController::scriptType.
std::string bridgeType(const std::string& service) {
    return "Dornvale.Bridge.Access." + service + ", Dornvale.Bridge.Access";
}

// Search, detail, query, script, share, home, refresh, expand/collapse: the lists of objects
// that have a script.
const std::vector<std::uint32_t> objectButtons = {7, 27, 5, 8, 40, 12, 4, 35};
// The same without script: the lists of an object's parts.
const std::vector<std::uint32_t> partButtons = {7, 27, 5, 40, 12, 4, 35};

// Sets the data controller on top of whatever the row holds, so an entry's own dataController
// would be lost here. Both objects and parts end in this call; the browse list calls it directly
// because it brings its own view and buttons.
Row list(Row row) {
    row.dataController = "AccessBridgeDataController";
    return row;
}

// A list of the database's objects of one kind: tiles of the object's name, switching to columns.
Row objects(Row row) {
    // The views and buttons set here replace those given in the entry. An entry that needs others
    // has to use list instead.
    row.rowView = GENERIC;
    row.alternateRowView = COLUMNS;
    // These buttons include 8, the script button, which sends the row's bridgeEntity and the
    // values of its keyFields. An entry made with objects therefore needs both, with the keys in
    // the order the bridge reads them.
    row.buttons = objectButtons;
    return list(std::move(row));
}

// A list of an object's parts: columns, switching to tiles.
Row parts(Row row) {
    row.rowView = COLUMNS;
    row.alternateRowView = GENERIC;
    // Without button 8 no script request starts from these lists, which is why their entries carry
    // no bridgeEntity.
    row.buttons = partButtons;
    return list(std::move(row));
}

const ScreenTable& table() {
    // Built on the first call and kept for the life of the program. Ids are plain strings, so an
    // id must be spelled alike in its own row, in childScreens, in childscreen and in
    // bridgeParameters. For example, the path Tables, table menu, Indexes, index columns ends in
    // the call "IndexColumns", with "Table" taken from SCREEN_ACCESS_TABLE and "Index" from
    // SCREEN_ACCESS_TABLE_INDEX. Designated initializers must follow the order in which Row
    // declares its members, so a field added to an entry has to go in its place. Query Studio uses
    // no helper, as it has its own data controller and no list views.
    static const ScreenTable screens({
        ScreenTable::menu({.id = "SCREEN_ACCESS_HOME",
                           .title = "Home",
                           .childScreens = {"SCREEN_ACCESS_TABLE", "SCREEN_ACCESS_QUERY", "SCREEN_ACCESS_RELATION",
                                            "SCREEN_ACCESS_FORM", "SCREEN_ACCESS_REPORT", "SCREEN_ACCESS_MODULE",
                                            "SCREEN_ACCESS_MACRO"}}),
        // A table's row opens the table's menu, the way to its columns, indexes and rows;
        // Query Studio takes its script from the script button, or opens by the query button.
        objects({.id = "SCREEN_ACCESS_TABLE",
                 .title = "Tables",
                 .disclosure = true,
                 .brigeType = bridgeType("Table"),
                 .bridgeMethod = "Tables",
                 .keyFields = {"Table"},
                 .bridgeEntity = "TABLE",
                 .image = "tables",
                 .childscreen = "SCREEN_ACCESS_TABLE_HOME"}),
        ScreenTable::menu({.id = "SCREEN_ACCESS_TABLE_HOME",
                           .title = "Home",
                           .titleField = "Table",
                           .childScreens = {"SCREEN_ACCESS_TABLE_COLUMN", "SCREEN_ACCESS_TABLE_INDEX",
                                            "SCREEN_ACCESS_TABLE_BROWSE"}}),
        parts({.id = "SCREEN_ACCESS_TABLE_COLUMN",
               .title = "Columns",
               .brigeType = bridgeType("Table"),
               .bridgeMethod = "Columns",
               .bridgeParameters = {{"Table", "SCREEN_ACCESS_TABLE"}},
               .keyFields = {"TableColumn"},
               .image = "columns"}),
        // The rows of a table have no key: no tiles.
        list({.id = "SCREEN_ACCESS_TABLE_BROWSE",
              .title = "Browse",
              .rowView = COLUMNS,
              .buttons = {7, 27, 5, 40, 12, 4},
              .brigeType = bridgeType("Table"),
              .bridgeMethod = "Browse",
              .bridgeParameters = {{"Table", "SCREEN_ACCESS_TABLE"}},
              .image = "columns"}),
        objects({.id = "SCREEN_ACCESS_TABLE_INDEX",
                 .title = "Indexes",
                 .disclosure = true,
                 .brigeType = bridgeType("Table"),
                 .bridgeMethod = "Indexes",
                 .bridgeParameters = {{"Table", "SCREEN_ACCESS_TABLE"}},
                 .keyFields = {"Index", "Table"},
                 .bridgeEntity = "INDEX",
                 .image = "indexes",
                 .childscreen = "SCREEN_ACCESS_INDEX_COUMN"}),
        parts({.id = "SCREEN_ACCESS_INDEX_COUMN",
               .title = "Columns",
               .titleField = "Index",
               .brigeType = bridgeType("Table"),
               .bridgeMethod = "IndexColumns",
               .bridgeParameters = {{"Table", "SCREEN_ACCESS_TABLE"}, {"Index", "SCREEN_ACCESS_TABLE_INDEX"}},
               .keyFields = {"IndexColumn"},
               .image = "columns"}),
        // A query's row opens its columns.
        objects({.id = "SCREEN_ACCESS_QUERY",
                 .title = "Queries",
                 .disclosure = true,
                 .brigeType = bridgeType("Query"),
                 .bridgeMethod = "Queries",
                 .keyFields = {"Query"},
                 .bridgeEntity = "QUERY",
                 .image = "queries",
                 .childscreen = "SCREEN_ACCESS_QUERY_COLUMN"}),
        parts({.id = "SCREEN_ACCESS_QUERY_COLUMN",
               .title = "Columns",
               .titleField = "Query",
               .brigeType = bridgeType("Query"),
               .bridgeMethod = "Columns",
               .bridgeParameters = {{"Query", "SCREEN_ACCESS_QUERY"}},
               .keyFields = {"QueryColumn"},
               .image = "columns"}),
        objects({.id = "SCREEN_ACCESS_RELATION",
                 .title = "Relations",
                 .disclosure = true,
                 .brigeType = bridgeType("Relation"),
                 .bridgeMethod = "Relations",
                 .keyFields = {"Relation"},
                 .bridgeEntity = "RELATION",
                 .image = "relations",
                 .childscreen = "SCREEN_ACCESS_RELATION_COLUMN"}),
        parts({.id = "SCREEN_ACCESS_RELATION_COLUMN",
               .title = "Columns",
               .titleField = "Relation",
               .brigeType = bridgeType("Relation"),
               .bridgeMethod = "Columns",
               .bridgeParameters = {{"Relation", "SCREEN_ACCESS_RELATION"}},
               .keyFields = {"Table", "Name"},
               .image = "columns"}),
        objects({.id = "SCREEN_ACCESS_FORM",
                 .title = "Forms",
                 .brigeType = bridgeType("Database"),
                 .bridgeMethod = "Forms",
                 .keyFields = {"Form"},
                 .bridgeEntity = "FORM",
                 .image = "forms"}),
        objects({.id = "SCREEN_ACCESS_REPORT",
                 .title = "Reports",
                 .brigeType = bridgeType("Database"),
                 .bridgeMethod = "Reports",
                 .keyFields = {"Report"},
                 .bridgeEntity = "REPORT",
                 .image = "reports"}),
        objects({.id = "SCREEN_ACCESS_MODULE",
                 .title = "Modules",
                 .brigeType = bridgeType("Database"),
                 .bridgeMethod = "Modules",
                 .keyFields = {"Module"},
                 .bridgeEntity = "MODULE",
                 .image = "modules"}),
        objects({.id = "SCREEN_ACCESS_MACRO",
                 .title = "Macros",
                 .brigeType = bridgeType("Database"),
                 .bridgeMethod = "Macros",
                 .keyFields = {"Macro"},
                 .bridgeEntity = "MACRO",
                 .image = "macros"}),
        {.id = SCREEN_QUERY_STUDIO,
         .title = "Query",
         .dataController = "AccessQueryDataController",
         .buttons = {9, 12, 31, 32},
         .childscreen = SCREEN_QUERY_RESULT},
    });
    return screens;
}

}  // namespace

std::shared_ptr<AccessBridgeScreenData> AccessScreenFactory::GetScreen(const std::string& screenId, const ParentPtr& parent) {
    // The table stays as it is; the changes below touch only this new record.
    auto screen = table().makeScreen<AccessBridgeScreenData>(screenId, parent);
    // Query Studio takes the application of the screen it is opened from. With no parent, or a
    // parent without a screen, it keeps the application makeScreen gave it, as do the other ids.
    if (screenId == SCREEN_QUERY_STUDIO)
        if (ScreenDataPtr parentScreen = parent ? parent->screen() : nullptr) screen->application = parentScreen->application;
    return screen;
}
