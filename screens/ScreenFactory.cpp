/*
 * Turns a screen id into a filled record. GetScreen writes the id into a fresh record and lets
 * fillRootScreen try it, first against the fixed screens and last against the table of
 * saved-server lists. When neither knows the id, the application of the parent's screen picks a
 * module factory, and BridgeScreenFactory answers if that finds none. The application a record is
 * given here therefore decides which module later answers for the screens opened beneath it.
 */
#include "screens/ScreenFactory.h"

#include <array>
#include <vector>

#include "foundation/LocalizedStrings.h"
#include "screens/BridgeScreenFactory.h"
#include "screens/ScreenConstants.h"

namespace {

Class<BaseDataController> dataController(const char* name) { return Class<BaseDataController>::named(name); }
Class<DetailForm> form(const char* name) { return Class<DetailForm>::named(name); }

// The list of saved servers of one server type.
struct SavedServerList {
    // Compared with the requested id, so it must never be null: a std::string can't be compared
    // with a null pointer.
    const char* id;
    // Becomes the record's application, and so the key under which GetScreen finds the module
    // factory for the screens opened from this list.
    const char* application;
    const char* title;
    // The module's first screen.
    const char* childscreen;
    // nullptr: the product segue.
    const char* toSegue;
    const char* dataController;
    const char* image;
    const char* detailViewController;
};

// The array size must match the number of rows. A size larger than the list would leave entries
// with a null id, which the search in fillSavedServerList would then compare. Ids must be unique
// too, as the first match wins.
constexpr std::array<SavedServerList, 9> kSavedServerLists = {{
    {SCREEN_MYSQL_SERVER, APP_MYSQL, "MySql", "SCREEN_MYSQL_HOME", nullptr, "MySqlDataController", "mysql",
     "MySqlDetailViewController"},
    {SCREEN_SQLSERVER, APP_SQLSERVER, "Sql Server", "SCREEN_SQLSERVER_HOME", nullptr, "SqlServerDataController",
     "sqlserver", "SqlServerDetailViewController"},
    {SCREEN_ORACLE_SERVER, APP_ORACLE, "Oracle", "SCREEN_ORACLE_USERS", nullptr, "OracleDataController", "oracle",
     "OracleDetailViewController"},
    {SCREEN_POSTGRESQL_SERVER, APP_POSTGRESQL, "PostgreSQL", "SCREEN_POSTGRESQL_HOME", nullptr,
     "PostegreSqlDataController", "postgresql", "PostgreSqlDetailViewController"},
    {SCREEN_DB2_SERVER, APP_DB2, "DB2", "SCREEN_DB2_SCREEN_DB2_SCHEMA", nullptr, "DB2DataController", "db2",
     "DB2DetailViewController"},
    {SCREEN_WINOWS_SERVER, APP_WINDOWS, "Windows", "SCREEN_WIN_HOME_ID", nullptr, "WindowsDataController", "windows",
     "WindowsDetailViewController"},
    {SCREEN_TFS_SERVER, APP_TFS, "TFS", "SCREEN_TFS_COLLECTION_ID", nullptr, "TFSDataController", "tfs",
     "TFSDetailViewController"},
    {SCREEN_VISUALSTUDIO_SERVER, APP_VISUALSTUDIO, "Visual Studio", "SCREEN_VISUALSTUDIO_HOME", SEGUE_VISUAL_STUDIO,
     "VisualStudioDataController", "tfs", "VisualStudioDetailViewController"},
    {SCREEN_ACCESS_SERVER, APP_ACCESS, "Access", "SCREEN_ACCESS_TABLE", nullptr, "AccessDataController", "access",
     "AccessDetailViewController"},
}};

// Searches the table from the top and fills the record from the first row with its id. For
// SCREEN_DB2_SERVER that gives application APP_DB2 and title "DB2". An unknown id returns false
// with the record untouched, which GetScreen relies on to pass the request on.
bool fillSavedServerList(ScreenData& screen) {
    for (const SavedServerList& list : kSavedServerLists) {
        if (screen.id != list.id) continue;
        screen.application = list.application;
        screen.title = list.title;
        screen.childscreen = list.childscreen;
        // The null test has to come first, because a std::string can't be built from a null
        // pointer. The MySQL row gets "Menu" this way; the Visual Studio row keeps its own
        // "VISUAL_STUDIO".
        screen.toSegue = list.toSegue ? list.toSegue : ScreenFactory::getProductSegue();
        screen.dataController = dataController(list.dataController);
        screen.rowView = rowViewClass("GenericRowViewController");
        screen.alternateRowView = rowViewClass("ModelColumnsRowViewController");
        screen.image = list.image;
        screen.detailViewController = form(list.detailViewController);
        screen.disclosure = true;
        screen.buttonBits = BitManager::createButtonVector({1, 2, 3, 4, 12, 35});
        return true;
    }
    return false;
}

// The registry's other own screens; false for an id that is not one of them.
bool fillRootScreen(ScreenData& screen, const ParentPtr& parent) {
    // A reference into the record being filled, so no branch may write screen.id before the
    // comparisons are done.
    const std::string& id = screen.id;
    if (id == SCREEN_BRIDGE) {
        screen.title = "Bridges";
        screen.dataController = dataController("BridgeDataController");
        screen.rowView = rowViewClass("GenericRowViewController");
        screen.buttonBits = BitManager::createButtonVector({1, 2, 3, 4, 25, 28, 35});
        // Opening a bridge leads to the home screen, whose tiles then lead on to the screens of
        // the products.
        screen.childscreen = ScreenFactory::GetProductScreen();
        screen.toSegue = SEGUE_MENU;
        screen.disclosure = true;
        screen.detailViewController = form("BridgeDetailViewController");
        screen.alternateRowView = rowViewClass("ModelColumnsRowViewController");
    } else if (id == SCREEN_HOME) {
        // Its tiles are filled when it loads.
        screen.title = "Home";
        screen.dataController = dataController("HomeDataController");
        screen.rowView = rowViewClass("GenericRowViewController");
        screen.buttonBits = BitManager::createButtonVector({12});
        // Makes the rows tiles, so SegueRequest::childScreenUnder takes the screen to open from
        // the tapped tile; this record names no childscreen of its own.
        screen.contentismenu = true;
        screen.toSegue = SEGUE_MENUS1;
        screen.disclosure = true;
    } else if (id == SCREEN_INQUERY_GENERAL || id == SCREEN_SORT_GENERA) {
        // Filter and sort share their row view and buttons; only the title, data controller and
        // form depend on this flag. Neither sets a childscreen, so their rows open nothing.
        const bool filter = id == SCREEN_INQUERY_GENERAL;
        screen.title = filter ? LocalizedStrings::Filter() : LocalizedStrings::Sort();
        screen.dataController = dataController(filter ? "FilterDataController" : "SortDataController");
        screen.rowView = rowViewClass("GenericOrderableRowViewController");
        screen.buttonBits = BitManager::createButtonVector({1, 2, 3, 4, 7});
        screen.detailViewController = form(filter ? "FilterDetailViewController" : "SortDetailViewController");
    } else if (id == SCREEN_QUERY_RESULT) {
        // The result's own children go to the module of the screen that ran the query.
        screen.title = LocalizedStrings::Result();
        screen.dataController = dataController("QueryResultDataController");
        screen.rowView = rowViewClass("ColumnsRowViewController");
        screen.buttonBits = BitManager::createButtonVector({40, 12, 27});
        // GetScreen chooses a module by the application of the parent's screen, so a result opened
        // from an APP_ORACLE screen must carry APP_ORACLE for its own children to reach that
        // module. Without a parent, or a screen on it, the application stays empty.
        if (ScreenDataPtr parentScreen = parent ? parent->screen() : nullptr) screen.application = parentScreen->application;
    } else if (id == SCREEN_FILE_BROWSER) {
        screen.title = "Browser";
        screen.dataController = dataController("FileBrowserDataController");
        screen.rowView = rowViewClass("ListSelectRowViewController");
        screen.buttonBits = BitManager::createButtonVector({1, 3, 4, 35});
        screen.detailViewController = form("DirectoryDetailViewController");
        screen.alternateRowView = rowViewClass("ModelColumnsRowViewController");
        screen.disclosure = true;
    } else if (id == SCREEN_LIST_SELECT || id == SCREEN_LIST_IMAGE_SELECTOR) {
        screen.title = "Select";
        // The two choosers differ only in their data controller.
        screen.dataController =
            dataController(id == SCREEN_LIST_SELECT ? "ListSelectDataController" : "ListImageSelectDataController");
        screen.rowView = rowViewClass("ListSelectRowViewController");
        screen.disclosure = true;
    } else {
        // Tried last, so false here means the id belongs to none of the registry's own screens.
        return fillSavedServerList(screen);
    }
    return true;
}

}  // namespace

// The registry's own ids are tested before any module is asked, so a module factory can't replace
// one of them. The record made here is dropped when the id isn't the registry's, and the module or
// bridge factory supplies its own.
ScreenDataPtr ScreenFactory::GetScreen(const std::string& screenId, const ParentPtr& parent) {
    auto screen = std::make_shared<ScreenData>();
    screen->id = screenId;
    if (fillRootScreen(*screen, parent)) return screen;

    // Both the parent and its screen may be null; either case skips the module lookup and ends at
    // BridgeScreenFactory.
    ScreenDataPtr parentScreen = parent ? parent->screen() : nullptr;
    if (parentScreen)
        if (auto found = moduleFactories_.find(parentScreen->application); found != moduleFactories_.end())
            return found->second(screenId, parent);
    return BridgeScreenFactory::GetScreen(screenId, parent);
}

// An empty function is never stored, so GetScreen can call whatever it finds without testing it.
// Removing an application that isn't registered does nothing.
void ScreenFactory::setModuleFactory(const std::string& application, ModuleFactory factory) {
    if (factory) moduleFactories_.insert_or_assign(application, std::move(factory));
    else moduleFactories_.erase(application);
}

std::string ScreenFactory::getProductSegue() { return SEGUE_MENU; }

std::string ScreenFactory::GetProductScreen() { return SCREEN_HOME; }
